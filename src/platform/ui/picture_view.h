#pragma once

#include "platform/picture_type/picture.h"
#include "platform/work/work.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <functional>

namespace platform {

// Draws a picture into a rectangle of a widget, rendering at the device's
// pixel density and keeping the last rendering for repaints. Given a work
// service it renders there, off the GUI thread: a paint asks for the
// rendering and draws what it has meanwhile (an earlier rendering of the same
// picture, scaled), and `arrived` runs once the rendering can be painted.
// Another picture, or Forget(), abandons the rendering under way. `failed`
// runs when a rendering off the GUI thread fails (its file changed since the
// picture was loaded).
class PictureView {
public:
    explicit PictureView(std::function<void()> arrived = {}, std::function<void()> failed = {})
        : arrived_(std::move(arrived)), failed_(std::move(failed)) {}

    void RenderOn(WorkService& work) { work_ = &work; }
    void Draw(QPainter& painter, const PicturePtr& picture, const QRect& target, qreal devicePixelRatio);
    void Forget();
    // Starts from the other view's rendering of the same picture, drawn
    // scaled until this view's own arrives.
    void StartFrom(const PictureView& other);

private:
    void Request(QSize pixels, qreal devicePixelRatio);
    bool Take(QImage image, qreal devicePixelRatio);

    std::function<void()> arrived_;
    std::function<void()> failed_;
    WorkService* work_ = nullptr;
    PicturePtr picture_;
    QSize size_;
    QImage image_;
    Job job_;
};

}  // namespace platform
