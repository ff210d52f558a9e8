#pragma once

#include "platform/bytes/byte_reader.h"

#include <QRgb>

#include <array>
#include <cstdint>

namespace platform {

enum class DibEncoding { Plain, Rle8, Rle4 };

// Index of the black that RLE gaps and out-of-palette indices draw with.
inline constexpr int kDibGapIndex = 256;

// Everything needed to decode a device-independent bitmap, checked against
// the data it was read from.
struct DibLayout {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    int bitCount = 0;
    DibEncoding encoding = DibEncoding::Plain;
    // Channel masks for 16- and 32-bit pixels (24-bit uses the 32-bit ones).
    std::array<quint32, 4> masks{};  // red, green, blue, alpha (0: opaque)
    // 256 palette slots plus the gap index; slots the file lacks are black.
    std::array<QRgb, 257> palette{};
    std::int64_t pixelOffset = 0;  // from the start of the data given to the parser

    std::int64_t stride() const { return (width * bitCount + 31) / 32 * 4; }
};

// The channel masks of 16-, 24- and 32-bit pixels that state none: five bits
// each of red, green and blue, or a byte each.
std::array<quint32, 4> DefaultMasks(int bitCount);

// A bitmap file starting with "BM" and its 14-byte file header.
DibLayout ParseBitmapFile(Bytes file);

// A bitmap without the file header: the info header comes first and the
// pixels follow the header, the masks and the palette.
DibLayout ParseHeaderlessDib(Bytes dib);

// The info header with its masks and colour table alone, for pixels kept
// elsewhere (metafile records carry the two apart); pixelOffset is 0.
DibLayout ParseDibInfo(Bytes info);

// Whether these bytes start with an info header whose fields look sane.
bool LooksLikeHeaderlessDib(Bytes head);

}  // namespace platform
