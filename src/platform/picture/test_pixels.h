#pragma once

#include "platform/picture_type/picture.h"

#include <QImage>
#include <QRgb>

#include <functional>

// Checks that a decode writes every pixel it shows.
namespace test_pixels {

// The picture rendered after the heap was filled with a pattern and freed, so
// the memory a decode takes holds old pixels, not zeros.
QImage RenderOnDirtyHeap(const platform::Picture& picture, QSize size);

// Expects every pixel of the image to be `want(x, y)` exactly (a transparent
// pixel as 0, whatever its colour).
void ExpectPixels(const QImage& image, const std::function<QRgb(int x, int y)>& want);

}  // namespace test_pixels
