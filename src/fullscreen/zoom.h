#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace fullscreen {

// Where a zoomed picture lies on the screen, in pixels. Fitted, it lies
// where the viewer's fit put it; zoomed, its scale is the picture pixels'
// size on screen, and a picture larger than the screen that way is panned
// within it (it never leaves a border there), a smaller one is centred.
class Zoom {
public:
    // `natural`: the picture's size in pixels; `fitted`: its fitted place.
    Zoom(QSizeF natural, QSizeF screen, QRectF fitted) : natural_(natural), screen_(screen), fitted_(fitted) {}

    bool Zoomed() const { return scale_.has_value(); }
    double Scale() const { return scale_.value_or(FittedScale()); }
    QRectF Place() const { return place_.value_or(fitted_); }

    // Each keeps the picture's point under `about` where it is.
    void In(QPointF about);
    // Back to the fit when it gets there.
    void Out(QPointF about);
    // One picture pixel per pixel of the screen.
    void ActualSize(QPointF about);
    void Fit();
    void Pan(QPointF by);

    static constexpr double kStep = 1.25;
    static constexpr double kLargest = 32;

private:
    double FittedScale() const { return natural_.width() > 0 ? fitted_.width() / natural_.width() : 1; }
    void ScaleTo(double scale, QPointF about);
    static double Within(double position, double length, double screen);

    QSizeF natural_;
    QSizeF screen_;
    QRectF fitted_;
    std::optional<double> scale_;
    std::optional<QRectF> place_;
};

}  // namespace fullscreen
