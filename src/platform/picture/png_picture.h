#pragma once

#include "platform/picture/picture_source.h"
#include "platform/picture_type/picture.h"

namespace platform {

// A PNG of any depth and colour type, interlaced or not (an APNG shows its
// default image). Loading reads the chunks before the pixels, from
// `reading`; each render reads the source again through libspng, row by row,
// shrinking the rows as they come to about the size shown, so a picture far
// beyond the memory bound previews in little memory. A file whose pixels end
// or break early shows the rows it holds and is transparent below them; one
// that gives no row fails.
PicturePtr LoadPngPicture(const PictureSource& source, PictureSource::Reading& reading);

}  // namespace platform
