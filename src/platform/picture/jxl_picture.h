#pragma once

#include "platform/bytes/byte_reader.h"
#include "platform/picture/picture_source.h"
#include "platform/picture_type/picture.h"

#include <QByteArray>

namespace platform {

// Whether these bytes start a JPEG XL codestream or container.
bool LooksLikeJxl(Bytes bytes);

// A JPEG XL picture through libjxl: its first frame, shown upright. Loading
// reads the basic information only; libjxl decodes whole, so the picture is
// held to the memory bound when loading, and each render reads the source and
// decodes it again.
PicturePtr LoadJxlPicture(const PictureSource& source, const QByteArray& bytes);

}  // namespace platform
