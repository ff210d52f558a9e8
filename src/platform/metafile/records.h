#pragma once

#include "platform/bytes/byte_reader.h"

#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <optional>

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

// The records of a file one after the other, read where they lie: walking
// them costs no memory. The walk ends at the end record, or at a damaged
// record (one whose size cannot be right).
class RecordWalk {
public:
    RecordWalk(Bytes records, Format format) : reader_(records), format_(format) {}
    std::optional<Record> next();
    bool metEndRecord() const { return metEnd_; }
    bool metDamagedRecord() const { return metDamage_; }

private:
    ByteReader reader_;
    Format format_;
    bool done_ = false;
    bool metEnd_ = false;
    bool metDamage_ = false;
};

struct WmfFile {
    QRectF window;          // logical rectangle that the picture occupies
    QSizeF twips;           // natural size
    Bytes records;          // from the first record after the header on
    bool cutShort = false;  // its records end before its picture does
};

struct EmfFile {
    QRectF frame;        // the picture's frame in reference-device pixels
    QSizeF pixelsPerMm;  // reference device resolution, for the metric mapping modes
    QSizeF twips;        // natural size
    Bytes records;       // the whole file: its header is its first record
    bool cutShort = false;
};

// Read a whole file's header; they raise platform::Error when the file is not
// of that kind or tells no usable size.
WmfFile ParseWmf(Bytes file);
EmfFile ParseEmf(Bytes file);

}  // namespace metafile
