#pragma once

#include "platform/picture/byte_view.h"
#include "platform/picture/dib_header.h"

#include <QImage>
#include <QSize>

namespace platform {

// Decodes a bitmap straight to `size`, which is no larger than the bitmap in
// either direction: each output pixel takes the bitmap pixel at its centre,
// so a huge bitmap shown small costs only the pixels shown. Pixels the data
// lacks (a truncated file, gaps an RLE stream skips) are black.
QImage DecodeDib(const DibLayout& layout, ByteView data, QSize size);

}  // namespace platform
