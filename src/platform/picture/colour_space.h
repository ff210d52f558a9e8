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

// The image in 8-bit sRGB, the colours a screen is taken to show, through
// Little CMS: relative colorimetric with black-point compensation, from the
// image's description or the colour space Qt's reader tagged it with. A
// picture coded for high dynamic range (PQ, HLG) is tone-mapped so that its
// diffuse white (203 cd/m2) shows about white and brighter highlights roll
// off smoothly towards it. An image with neither is already sRGB; any format
// comes in, RGB32 or ARGB32_Premultiplied (with alpha) goes out.
QImage InSrgb(QImage image);

// The same conversion of one image straight from a description.
QImage InSrgb(QImage image, const ColourDescription& colour);

}  // namespace platform
