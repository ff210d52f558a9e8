#pragma once

#include "platform/bytes/byte_reader.h"
#include "platform/picture/picture_source.h"
#include "platform/picture_type/picture.h"

#include <QByteArray>

namespace platform {

// Whether these bytes start an ISO base media file of a HEIF or AVIF brand.
bool LooksLikeHeif(Bytes bytes);

// A HEIC, HEIF or AVIF picture through libheif: its primary image, turned and
// cropped as the file says (irot, imir, clap). Loading reads the boxes only;
// a render decodes the smallest thumbnail that covers the size shown, else
// the whole image, which is therefore held to the memory bound when loading.
// Each render reads the source again.
PicturePtr LoadHeifPicture(const PictureSource& source, const QByteArray& bytes);

}  // namespace platform
