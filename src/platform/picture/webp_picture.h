#pragma once

#include "platform/picture/picture_source.h"
#include "platform/picture_type/picture.h"

#include <QByteArray>

namespace platform {

// A WebP, still or animated (its first frame on its canvas), through libwebp.
// Loading reads the container from `bytes`: the canvas, the first frame's
// place and coding, the colour profile and the EXIF orientation. Each render
// reads that frame's data from the source again in slices, decoding as they
// arrive at about the size shown, and gives up between slices once its stop
// is requested.
PicturePtr LoadWebpPicture(const PictureSource& source, const QByteArray& bytes);

}  // namespace platform
