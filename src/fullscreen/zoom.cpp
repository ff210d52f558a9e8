#include "fullscreen/zoom.h"

#include <algorithm>

namespace fullscreen {

void Zoom::In(QPointF about) { ScaleTo(std::min(Scale() * kStep, kLargest), about); }

void Zoom::Out(QPointF about) {
    const double scale = Scale() / kStep;
    if (scale <= FittedScale() * 1.0001) {
        Fit();
    } else {
        ScaleTo(scale, about);
    }
}

void Zoom::ActualSize(QPointF about) { ScaleTo(1, about); }

void Zoom::Fit() {
    scale_.reset();
    place_.reset();
}

void Zoom::Pan(QPointF by) {
    if (!place_) return;
    const QRectF moved = place_->translated(by);
    place_ = QRectF(Within(moved.left(), moved.width(), screen_.width()),
                    Within(moved.top(), moved.height(), screen_.height()), moved.width(), moved.height());
}

void Zoom::ScaleTo(double scale, QPointF about) {
    const QRectF from = Place();
    const double ratio = scale / Scale();
    const QSizeF size = natural_ * scale;
    const QPointF topLeft = about - (about - from.topLeft()) * ratio;
    scale_ = scale;
    place_ = QRectF(Within(topLeft.x(), size.width(), screen_.width()),
                    Within(topLeft.y(), size.height(), screen_.height()), size.width(), size.height());
}

// A side shorter than the screen's is centred; a longer one covers it.
double Zoom::Within(double position, double length, double screen) {
    if (length <= screen) return (screen - length) / 2;
    return std::clamp(position, screen - length, 0.0);
}

}  // namespace fullscreen
