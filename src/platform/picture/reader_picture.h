#pragma once

#include "platform/picture_type/picture.h"

#include <QByteArray>

namespace platform {

// PNG, WebP and TIFF, through Qt's readers: loading reads the header (size and
// orientation); each render decodes the file's first image, shown upright.
// These readers decode whole, so one over the memory bound is refused here.
PicturePtr LoadPngPicture(const QByteArray& bytes);
PicturePtr LoadWebpPicture(const QByteArray& bytes);
PicturePtr LoadTiffPicture(const QByteArray& bytes);

}  // namespace platform
