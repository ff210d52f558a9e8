#pragma once

#include "platform/picture/picture.h"

#include <QImage>
#include <QPainter>
#include <QRect>

namespace platform {

// Draws a picture into a rectangle of a widget, rendering at the device's
// pixel density and keeping the last rendering for repaints.
class PictureView {
public:
    void Draw(QPainter& painter, const PicturePtr& picture, const QRect& target, qreal devicePixelRatio);

private:
    PicturePtr picture_;
    QSize size_;
    QImage image_;
};

}  // namespace platform
