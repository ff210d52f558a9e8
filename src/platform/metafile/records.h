#pragma once

#include "platform/bytes/byte_reader.h"

#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <span>
#include <vector>

namespace metafile {

using platform::ByteReader;
using platform::Bytes;

// One record as it lies in the file: its type and the bytes after its size
// and type fields. The bytes stay owned by the caller's buffer.
struct Record {
    std::uint32_t type = 0;
    Bytes params;
};

enum class Format { None, Wmf, Emf };

// What kind of metafile these first bytes start, if any.
Format Sniff(Bytes head);

struct WmfFile {
    QRectF window;  // logical rectangle that the picture occupies
    QSizeF twips;   // natural size
    std::vector<Record> records;
};

struct EmfFile {
    QRectF frame;        // the picture's frame in reference-device pixels
    QSizeF pixelsPerMm;  // reference device resolution, for the metric mapping modes
    QSizeF twips;        // natural size
    std::vector<Record> records;
};

// Split a whole file into records; they raise platform::Error when the file is
// not of that kind or tells no usable size. Records after a damaged one are
// dropped, so such a file draws less.
WmfFile ParseWmf(Bytes file);
EmfFile ParseEmf(Bytes file);

}  // namespace metafile
