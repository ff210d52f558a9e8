#include "platform/ui/picture_view.h"

#include "platform/core/error.h"
#include "platform/core/log.h"

#include <cmath>

namespace platform {

namespace {

QImage RenderNow(const Picture& picture, QSize whole, QRect region, std::stop_token stop) {
    try {
        return picture.renderRegion(whole, region, std::move(stop));
    } catch (const Error& error) {
        qCInfo(lcPicture).noquote() << "cannot draw the picture at" << whole << ":" << error.what();
        return {};  // a picture that cannot draw at this size shows nothing
    }
}

QRect DevicePixels(const QRect& rect, qreal devicePixelRatio) {
    const QPoint topLeft(static_cast<int>(std::floor(rect.left() * devicePixelRatio)),
                         static_cast<int>(std::floor(rect.top() * devicePixelRatio)));
    const QPoint end(static_cast<int>(std::ceil((rect.right() + 1) * devicePixelRatio)),
                     static_cast<int>(std::ceil((rect.bottom() + 1) * devicePixelRatio)));
    return {topLeft, end - QPoint(1, 1)};
}

// The part worth rendering for what is visible: an eighth of its size more
// on each side, so that a small pan needs no new rendering.
QRect WithMargin(const QRect& needed, const QRect& all) {
    if (needed == all) return all;
    const int dx = needed.width() / 8, dy = needed.height() / 8;
    return needed.adjusted(-dx, -dy, dx, dy) & all;
}

}  // namespace

void PictureView::Draw(QPainter& painter, const PicturePtr& picture, const QRect& target, const QRect& visible,
                       qreal devicePixelRatio) {
    if (!picture || target.isEmpty()) return;
    const QSize pixels(static_cast<int>(std::lround(target.width() * devicePixelRatio)),
                       static_cast<int>(std::lround(target.height() * devicePixelRatio)));
    if (picture != picture_) {
        Forget();
        picture_ = picture;
    }
    const QRect all(QPoint(), pixels);
    const QRect needed =
        DevicePixels(visible.intersected(target).translated(-target.topLeft()), devicePixelRatio) & all;
    if (needed.isEmpty()) return;
    if (!standIn_ && (pixels != size_ || !region_.contains(needed)))
        Request(pixels, WithMargin(needed, all), devicePixelRatio);
    const bool partCovers = !part_.image.isNull() && part_.whole == pixels && part_.region.contains(needed);
    const bool wholeSharp = whole_.whole == pixels && !whole_.image.isNull();
    if (!partCovers || wholeSharp) Paint(painter, whole_, target, pixels);
    if (!wholeSharp) Paint(painter, part_, target, pixels);
}

// A drawing at the size shown lands on whole pixels; one of another size is
// scaled into its place, as a stand-in.
void PictureView::Paint(QPainter& painter, const Drawing& drawing, const QRect& target, QSize pixels) {
    if (drawing.image.isNull()) return;
    const qreal dpr = drawing.image.devicePixelRatio();
    if (drawing.whole == pixels) {
        painter.drawImage(QPointF(target.topLeft()) + QPointF(drawing.region.topLeft()) / dpr, drawing.image);
        return;
    }
    const double sx = static_cast<double>(pixels.width()) / drawing.whole.width();
    const double sy = static_cast<double>(pixels.height()) / drawing.whole.height();
    const QRectF place(target.left() + drawing.region.left() * sx / dpr, target.top() + drawing.region.top() * sy / dpr,
                       drawing.region.width() * sx / dpr, drawing.region.height() * sy / dpr);
    painter.drawImage(place, drawing.image);
}

void PictureView::Forget() {
    job_.Cancel();
    picture_.reset();
    size_ = QSize();
    region_ = QRect();
    whole_ = {};
    part_ = {};
    standIn_ = false;
}

void PictureView::StandIn(const PictureView& other) {
    StartFrom(other);
    standIn_ = true;
}

void PictureView::StartFrom(const PictureView& other) {
    if (other.picture_ == picture_ && !whole_.image.isNull()) return;  // its own drawing is no worse
    Forget();
    picture_ = other.picture_;
    whole_ = other.whole_;
}

void PictureView::StartWith(const PicturePtr& picture, QImage drawing, qreal devicePixelRatio) {
    Forget();
    picture_ = picture;
    if (drawing.isNull()) return;
    drawing.setDevicePixelRatio(devicePixelRatio);
    const QSize pixels = drawing.size();
    whole_ = {std::move(drawing), pixels, QRect(QPoint(), pixels)};
    size_ = whole_.whole;
    region_ = whole_.region;
}

void PictureView::Request(QSize whole, QRect region, qreal devicePixelRatio) {
    size_ = whole;
    region_ = region;
    job_.Cancel();
    if (work_ == nullptr) {
        Take({RenderNow(*picture_, whole, region, {}), whole, region}, devicePixelRatio);
        return;
    }
    job_ =
        work_->Start<QImage>([picture = picture_, whole, region](
                                 std::stop_token stop) { return RenderNow(*picture, whole, region, std::move(stop)); },
                             [this, whole, region, devicePixelRatio](QImage image) {
                                 const bool taken = Take({std::move(image), whole, region}, devicePixelRatio);
                                 if (arrived_) arrived_();
                                 // A part fails for its size too (a metafile zoomed past the
                                 // memory bound): only the whole picture's failure tells of its file.
                                 if (!taken && failed_ && region == QRect(QPoint(), whole)) failed_();
                             });
}

// A rendering that fails (its file changed since the picture was loaded)
// leaves the drawing shown so far, rather than emptying a window whose
// labels still name the picture.
bool PictureView::Take(Drawing drawing, qreal devicePixelRatio) {
    if (drawing.image.isNull()) return false;
    drawing.image.setDevicePixelRatio(devicePixelRatio);
    if (drawing.region == QRect(QPoint(), drawing.whole)) {
        whole_ = std::move(drawing);
        part_ = {};
    } else {
        part_ = std::move(drawing);
    }
    return true;
}

}  // namespace platform
