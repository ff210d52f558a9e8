#pragma once

#include "platform/bytes/byte_reader.h"
#include "platform/picture/picture_source.h"
#include "platform/picture_type/picture.h"

namespace platform {

// Whether these bytes start a JPEG XL codestream or container.
bool LooksLikeJxl(Bytes bytes);

// A JPEG XL picture through libjxl: its first frame, shown upright. The file
// is read as libjxl asks for it, when loading (its header and the headers of
// its layers) and at each render, never held whole. libjxl decodes whole, so
// a picture it would need more memory for than the bound, or whose layers
// cost far more work than its bytes justify, is refused when loading.
PicturePtr LoadJxlPicture(const PictureSource& source);

}  // namespace platform
