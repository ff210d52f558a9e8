#pragma once

#include "platform/picture/picture_source.h"
#include "platform/picture_type/picture.h"

namespace platform {

// A BMP file ("BM" first) or, with `hasFileHeader` false, a bare DIB. The
// header is read and checked now, from `reading`; each render reads the
// source again: of plain pixels only the rows it samples, shrunk as they come.
PicturePtr LoadBitmapPicture(const PictureSource& source, PictureSource::Reading& reading, bool hasFileHeader);

}  // namespace platform
