#include "platform/ui/picture_view.h"

#include "platform/core/error.h"

#include <cmath>

namespace platform {

namespace {

QImage RenderNow(const Picture& picture, QSize pixels, std::stop_token stop) {
    try {
        return picture.render(pixels, std::move(stop));
    } catch (const Error&) {
        return {};  // a picture that cannot draw at this size shows nothing
    }
}

}  // namespace

void PictureView::Draw(QPainter& painter, const PicturePtr& picture, const QRect& target, qreal devicePixelRatio) {
    if (!picture || target.isEmpty()) return;
    const QSize pixels(static_cast<int>(std::lround(target.width() * devicePixelRatio)),
                       static_cast<int>(std::lround(target.height() * devicePixelRatio)));
    if (picture != picture_) {
        Forget();
        picture_ = picture;
    }
    if (pixels != size_) Request(pixels, devicePixelRatio);
    if (image_.isNull()) return;
    if (image_.size() == pixels) {
        painter.drawImage(target.topLeft(), image_);
    } else {
        painter.drawImage(QRectF(target), image_);  // a stand-in until the sharp one arrives
    }
}

void PictureView::Forget() {
    job_.Cancel();
    picture_.reset();
    size_ = QSize();
    image_ = QImage();
}

void PictureView::StartFrom(const PictureView& other) {
    if (other.picture_ == picture_ && !image_.isNull()) return;  // its own drawing is no worse
    Forget();
    picture_ = other.picture_;
    image_ = other.image_;
}

void PictureView::Request(QSize pixels, qreal devicePixelRatio) {
    size_ = pixels;
    job_.Cancel();
    if (work_ == nullptr) {
        Take(RenderNow(*picture_, pixels, {}), devicePixelRatio);
        return;
    }
    job_ = work_->Start<QImage>(
        [picture = picture_, pixels](std::stop_token stop) { return RenderNow(*picture, pixels, std::move(stop)); },
        [this, devicePixelRatio](QImage image) {
            const bool taken = Take(std::move(image), devicePixelRatio);
            if (arrived_) arrived_();
            if (!taken && failed_) failed_();
        });
}

// A rendering that fails (its file changed since the picture was loaded)
// leaves the drawing shown so far, rather than emptying a window whose
// labels still name the picture.
bool PictureView::Take(QImage image, qreal devicePixelRatio) {
    if (image.isNull()) return false;
    image_ = std::move(image);
    image_.setDevicePixelRatio(devicePixelRatio);
    return true;
}

}  // namespace platform
