#pragma once

#include "platform/picture_type/picture.h"

#include <QSize>
#include <QSizeF>
#include <QString>

#include <stop_token>

namespace main_window {

// The device pixels a picture of this natural size is drawn at once fitted
// into a box of this inner size (all in twips), as the preview image draws it.
QSize ShownPixels(QSizeF naturalTwips, QSizeF boxTwips, qreal devicePixelRatio);

// Loads the picture at a host path and draws it once at the size the preview
// shows it: a picture that cannot be drawn fails here, with the loader's
// platform::Error, before any label names it, and the picture's own cache
// holds the drawing for the paint. A stop abandons the drawing.
platform::PicturePtr LoadShownPicture(const QString& hostPath, QSizeF boxTwips, qreal devicePixelRatio,
                                      std::stop_token stop = {});

}  // namespace main_window
