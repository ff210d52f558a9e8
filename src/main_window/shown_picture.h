#pragma once

#include "platform/core/error.h"
#include "platform/picture_type/picture.h"
#include "platform/work/work.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <stop_token>

namespace main_window {

// How a picture is fitted: into the preview box (scaled down to a side of
// 2235 twips), or onto a screen (scaled down to the screen's size).
enum class ShownFit { Preview, Screen };

// The device pixels a picture of this natural size is drawn at once fitted
// into a box of this inner size (all in twips), as the image control draws it.
QSize ShownPixels(QSizeF naturalTwips, QSizeF boxTwips, qreal devicePixelRatio, ShownFit fit = ShownFit::Preview);

// What loading a picture to show it gave: the picture and its drawing at the
// size it is shown, or none when it cannot be shown (the file is gone or
// unreadable, the loader does not read its kind or its content), with why.
// The empty result, which is also what work that throws gives, is a failure.
struct ShownPicture {
    platform::PicturePtr picture;
    QImage drawing;
    std::optional<platform::Error> failure;
    bool Failed() const { return picture == nullptr; }
    // Why it failed; work that threw something else says no more.
    platform::Error Failure() const { return failure.value_or(platform::Error("The picture could not be loaded")); }
};

// What to load and how it is shown.
struct ShownRequest {
    QString hostPath;  // where the file lies
    QSizeF boxTwips;   // inner size of the box it is fitted into
    qreal devicePixelRatio = 1;
    ShownFit fit = ShownFit::Preview;
    bool operator==(const ShownRequest&) const = default;
};

// Loads and draws the picture; a stop abandons the drawing.
ShownPicture LoadShownPicture(const ShownRequest& request, std::stop_token stop = {});

// The same on the work service, off the GUI thread; `done` gets the result
// on the GUI thread unless the job is cancelled first.
platform::Job StartLoadingShownPicture(platform::WorkService& work, const ShownRequest& request,
                                       std::function<void(ShownPicture)> done);

}  // namespace main_window
