#pragma once

#include "platform/dib/dib_header.h"

#include <QImage>
#include <QSize>

#include <stop_token>

namespace platform {

// What the alpha of 32-bit pixels means: a header's alpha mask (a picture
// file), nothing (bitmaps that metafiles copy), or, also for plain 32-bit
// pixels, premultiplied alpha in the fourth byte (blended bitmaps); the last
// gives premultiplied images.
enum class DibAlpha { FromHeader, Ignore, Premultiplied };

// Decodes a bitmap straight to `size`, which is no larger than the bitmap in
// either direction: each output pixel takes the bitmap pixel at its centre,
// so a huge bitmap shown small costs only the pixels shown. Pixels the data
// lacks (a truncated file, gaps an RLE stream skips) are black, but the rows
// after the end of an RLE stream cut short (one that ends before its end
// code and before its last row) are transparent. `pixels` are the pixel rows
// (or the RLE stream) alone. Raises Error on a size beyond the memory bound,
// and on an RLE stream that ends in its first row. An RLE stream's decode
// polls `stop` as it goes and gives a null image once the stop is requested.
QImage DecodeDib(const DibLayout& header, Bytes pixels, QSize size, DibAlpha alpha = DibAlpha::FromHeader,
                 const std::stop_token& stop = {});

}  // namespace platform
