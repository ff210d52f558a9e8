#include "platform/ui/picture_view.h"

#include "platform/core/error.h"

#include <cmath>

namespace platform {

void PictureView::Draw(QPainter& painter, const PicturePtr& picture, const QRect& target, qreal devicePixelRatio) {
    if (!picture || target.isEmpty()) return;
    const QSize pixels(static_cast<int>(std::lround(target.width() * devicePixelRatio)),
                       static_cast<int>(std::lround(target.height() * devicePixelRatio)));
    if (picture != picture_ || pixels != size_) {
        picture_ = picture;
        size_ = pixels;
        try {
            image_ = picture->render(pixels, {});
        } catch (const Error&) {
            image_ = QImage();  // a picture that cannot draw at this size shows nothing
        }
        image_.setDevicePixelRatio(devicePixelRatio);
    }
    if (!image_.isNull()) painter.drawImage(target.topLeft(), image_);
}

}  // namespace platform
