#pragma once

#include "platform/picture/colour_description.h"
#include "platform/picture/colour_tags.h"

#include <QImage>

namespace platform {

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
