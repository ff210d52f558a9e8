#pragma once

#include "platform/picture/colour_description.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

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
    std::string error;    // empty when the header reads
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

struct Table {
    Header (*heifHeader)(const QByteArray& bytes);
    // The smallest thumbnail that covers `target`, else the primary image; no
    // image may state a side longer than `maxSide`. A grid's tiles are read
    // one by one as they are decoded, so a stop ends the decode at the next.
    Decoded (*heifDecode)(const Input& input, QSize target, int maxSide);
    Header (*jxlHeader)(const QByteArray& bytes);
    // The first frame, as stored; the stop is seen between slices of input.
    Decoded (*jxlDecode)(const QByteArray& bytes, const std::stop_token& stop);
};

// The module's one exported function: its table, or null when the table the
// program expects has another size (a module left from another build).
using Entry = const Table* (*)(std::size_t expectedSize);
inline constexpr char kEntryName[] = "qp_codec_table";

}  // namespace platform::codecs
