#pragma once

#include <QByteArray>
#include <QImage>

namespace platform {

// Tags the image with the colour space of an embedded ICC profile; a profile
// that Qt cannot use leaves the image as it was, taken as sRGB.
void TagWithIccProfile(QImage& image, const QByteArray& profile);

// The image in sRGB, the colours a screen is taken to show: an image tagged
// with another colour space is converted, an untagged one is already sRGB.
QImage InSrgb(QImage image);

}  // namespace platform
