#pragma once

#include "platform/picture/picture_source.h"
#include "platform/picture_type/picture.h"

namespace platform {

// A WebP, still or animated (its first frame on its canvas), through libwebp.
// Loading reads the container's chunks from `reading`, their headers and the
// few that matter (the canvas, the first frame's place and coding, the colour
// profile, the EXIF orientation), never the frame's data. Each render reads
// that data from the source again in slices, decoding as they arrive at the
// size shown, and gives up between slices once its stop is requested. A frame
// whose data ends or breaks early shows the rows it gave, clear below them;
// one that gives no row fails.
PicturePtr LoadWebpPicture(const PictureSource& source, PictureSource::Reading& reading);

}  // namespace platform
