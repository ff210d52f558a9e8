#pragma once

#include "platform/picture/picture_source.h"
#include "platform/picture_type/picture.h"

namespace platform {

// A TIFF's first image, classic or BigTIFF: strips or tiles, 1 to 16 bits a
// sample, planar or contiguous, in any coding libtiff reads (fax, LZW,
// Deflate, JPEG...). Loading reads the first directory from `reading`; each
// render reads the source again through libtiff a band of rows at a time,
// shrinking them as they come, and can stop between bands. An image whose
// data ends or breaks early shows the bands it holds, transparent below.
PicturePtr LoadTiffPicture(const PictureSource& source, PictureSource::Reading& reading);

}  // namespace platform
