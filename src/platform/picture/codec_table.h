#pragma once

#include "platform/picture/colour_description.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

// What the codec module (HEIF and JPEG XL through their libraries) offers
// the program. The module and the program come from one build, so the table
// passes Qt and standard types; failures come back as text, never thrown
// across the module's edge.
namespace platform::codecs {

struct Header {
    QSize stored;         // as the pixels are stored, before any turn
    int orientation = 1;  // the EXIF value (1 to 8) that turns them upright
    QSize coded;          // as the library decodes them, before a crop (empty: as stored)
    // What the library holds to decode the picture whole, its own planes
    // included (0: the stored pixels' 4 bytes each).
    std::int64_t decodeBytes = 0;
    std::string error;  // empty when the header reads
};

// A null image without an error means the stop was requested.
struct Decoded {
    QImage image;
    ColourDescription colour;  // as the file states it
    std::string error;
};

// A file a decoder reads as it goes: `read` fills `into` with the `length`
// bytes from `offset` on, or gives false when the file fails; it throws
// nothing. Once `stop` is requested the file is said to end, so the decode
// fails at its next read.
struct Input {
    std::int64_t size = 0;
    std::function<bool(std::int64_t offset, void* into, std::int64_t length)> read;
    std::stop_token stop;
};

// What a HEIF decode may take: no image may state a side longer than
// `maxSide`, no thumbnail hold more than `maxBytes`, and the primary image is
// decoded only when it fits (`wholeFits`).
struct HeifLimits {
    int maxSide = 0;
    bool wholeFits = true;
    std::int64_t maxBytes = 0;
};

struct Table {
    Header (*heifHeader)(const Input& input, int maxSide);
    // The smallest thumbnail that covers `target`, else the primary image. A
    // grid's tiles are read one by one as they are decoded, so a stop ends
    // the decode at the next.
    Decoded (*heifDecode)(const Input& input, QSize target, const HeifLimits& limits);
    Header (*avifHeader)(const Input& input);
    // The primary image (a sequence's first frame), as stored before any
    // turn, cropped; no frame may be coded larger than `coded`.
    Decoded (*avifDecode)(const Input& input, QSize coded);
    // Read from the file as the decoder asks. A picture whose layers cost far
    // more work than its bytes could carry, or that libjxl would need more
    // than `maxBytes` to decode, is refused.
    Header (*jxlHeader)(const Input& input, std::int64_t maxBytes);
    // The first frame, as stored; the stop is seen between slices of the
    // file and between the tasks of each stage.
    Decoded (*jxlDecode)(const Input& input, std::int64_t maxBytes);
};

// The bytes of a picture of these sides at this many bytes a pixel, or the
// largest number when they exceed it (sides a file states may be of 32 bits).
inline std::int64_t BytesFor(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel) {
    std::int64_t pixels = 0, bytes = 0;
    if (__builtin_mul_overflow(width, height, &pixels) || __builtin_mul_overflow(pixels, bytesPerPixel, &bytes))
        return INT64_MAX;
    return bytes;
}

// The module's one exported function: its table, or null when the table the
// program expects has another size (a module left from another build).
using Entry = const Table* (*)(std::size_t expectedSize);
inline constexpr char kEntryName[] = "qp_codec_table";

}  // namespace platform::codecs
