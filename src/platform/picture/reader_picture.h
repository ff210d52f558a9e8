#pragma once

#include "platform/picture/picture_source.h"
#include "platform/picture_type/picture.h"

#include <QByteArray>

namespace platform {

// PNG and TIFF, through Qt's readers: loading reads the header (size and
// orientation) from the source's bytes; each render reads the source again and
// decodes its first image, shown upright. These readers decode whole, so one
// over the memory bound is refused here.
PicturePtr LoadPngPicture(const PictureSource& source, const QByteArray& bytes);
PicturePtr LoadTiffPicture(const PictureSource& source, const QByteArray& bytes);

}  // namespace platform
