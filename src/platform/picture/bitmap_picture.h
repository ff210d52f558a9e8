#pragma once

#include "platform/picture_type/picture.h"

#include <QByteArray>

namespace platform {

// A BMP file ("BM" first) or, with `hasFileHeader` false, a bare DIB. The
// header is checked now; pixels are decoded on each render at the size shown.
PicturePtr LoadBitmapPicture(const QByteArray& bytes, bool hasFileHeader);

}  // namespace platform
