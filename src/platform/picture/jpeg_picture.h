#pragma once

#include "platform/picture_type/picture.h"

#include <QByteArray>

namespace platform {

// A JPEG (baseline or progressive, colour, grey or CMYK). Only the header is
// read now; each render decodes scaled in the transform to the size shown.
PicturePtr LoadJpegPicture(const QByteArray& bytes);

}  // namespace platform
