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
// runs when a rendering of the whole picture off the GUI thread fails (its
// file changed since the picture was loaded).
//
// Where only part of the rectangle is visible (a zoomed picture larger than
// its window), only that part is rendered, with a margin for small pans; the
// last drawing of the whole picture stays beneath it as its stand-in.
class PictureView {
public:
    explicit PictureView(std::function<void()> arrived = {}, std::function<void()> failed = {})
        : arrived_(std::move(arrived)), failed_(std::move(failed)) {}

    void RenderOn(WorkService& work) { work_ = &work; }
    void Draw(QPainter& painter, const PicturePtr& picture, const QRect& target, const QRect& visible,
              qreal devicePixelRatio);
    void Forget();
    // Starts from the other view's rendering of the same picture, drawn
    // scaled until this view's own arrives.
    void StartFrom(const PictureView& other);
    // Shows the other view's drawing of its picture, scaled, and renders
    // nothing itself until it is given another picture: the sharp one is
    // being made elsewhere.
    void StandIn(const PictureView& other);
    // Takes a drawing of the whole picture already made, at the size it will
    // be shown: the first paint needs no rendering.
    void StartWith(const PicturePtr& picture, QImage drawing, qreal devicePixelRatio);

private:
    // A drawing of `region` of the picture drawn at `whole` device pixels.
    struct Drawing {
        QImage image;
        QSize whole;
        QRect region;
    };
    void Request(QSize whole, QRect region, qreal devicePixelRatio);
    bool Take(Drawing drawing, qreal devicePixelRatio);
    static void Paint(QPainter& painter, const Drawing& drawing, const QRect& target, QSize pixels);

    std::function<void()> arrived_;
    std::function<void()> failed_;
    WorkService* work_ = nullptr;
    PicturePtr picture_;
    QSize size_;     // requested: the whole's device pixels
    QRect region_;   // and the part of it
    Drawing whole_;  // the last drawing of the whole picture
    Drawing part_;   // the last drawing of a part, when newer than the whole's
    bool standIn_ = false;
    Job job_;
};

}  // namespace platform
