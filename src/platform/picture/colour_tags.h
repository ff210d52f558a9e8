#pragma once

#include "platform/picture/colour_description.h"

#include <QByteArray>
#include <QImage>

namespace platform {

// Marks the image as coded as `colour` says, for InSrgb to convert once the
// image is scaled to the size shown. A description that cannot be used (a
// damaged profile, one for printers' inks, code points of no known colour
// space) leaves the image taken as sRGB.
void Describe(QImage& image, const ColourDescription& colour);
void TagWithIccProfile(QImage& image, const QByteArray& profile);

// Whether the image is marked, what it is marked with, and the image unmarked.
bool IsDescribed(const QImage& image);
ColourDescription DescriptionOf(const QImage& image);
QImage WithoutDescription(QImage image);

}  // namespace platform
