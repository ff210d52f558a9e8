#pragma once

#include "platform/bytes/byte_reader.h"
#include "platform/picture/picture_source.h"
#include "platform/picture_type/picture.h"

#include <stop_token>

namespace platform {

// Whether these bytes start an ISO base media file of a HEIF or AVIF brand.
bool LooksLikeHeif(Bytes bytes);

// A HEIC or HEIF picture through libheif, or an AVIF through libavif: its
// primary image (an AVIF sequence's first frame), turned and cropped as the
// file says (irot, imir, clap). Loading reads our own view of the boxes,
// then the library's, from `reading` and never the whole file; the stop
// ends the library's parse. A render decodes the smallest thumbnail that
// covers the size shown, else the whole image, which is held to the memory
// bound with what the library holds beside it. Each render reads the source
// again.
PicturePtr LoadHeifPicture(const PictureSource& source, PictureSource::Reading& reading,
                           const std::stop_token& stop = {});

}  // namespace platform
