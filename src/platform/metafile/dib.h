#pragma once

#include "platform/metafile/records.h"

#include <QImage>

namespace metafile {

// No bitmap inside a metafile is decoded to more pixels than this.
inline constexpr std::int64_t kMaxDibPixels = std::int64_t{64} * 1024 * 1024;

// A device-independent bitmap as metafile records carry it: the info header
// with its colour table, and the pixel rows. 1, 4, 8, 16, 24 and 32 bits per
// pixel uncompressed, and 16 or 32 bits with bit-field masks. Gives a null
// image when the bitmap is damaged, too large or of another kind. With
// keepAlpha the fourth byte of 32-bit pixels is taken as (premultiplied) alpha.
QImage DecodeDib(Bytes info, Bytes bits, bool keepAlpha = false);

// The same for a bitmap whose pixel rows follow its colour table directly.
QImage DecodePackedDib(Bytes dib, bool keepAlpha = false);

}  // namespace metafile
