#pragma once

#include "platform/picture/picture_source.h"
#include "platform/picture_type/picture.h"

namespace platform {

// A JPEG (baseline, progressive or arithmetic-coded; colour, grey or CMYK).
// Only its header is read now, from `reading`; each render reads the source
// again and decodes scaled in the transform to the size shown, then the
// result is turned upright as its EXIF orientation says.
PicturePtr LoadJpegPicture(const PictureSource& source, PictureSource::Reading& reading);

}  // namespace platform
