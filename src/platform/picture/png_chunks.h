#pragma once

#include "platform/bytes/byte_reader.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace platform {

// A run of a file's bytes, and where it starts in the stream made of such runs.
struct FileRange {
    std::int64_t offset = 0;
    std::int64_t length = 0;
    std::int64_t streamStart = 0;
};

// The runs of a PNG that are not text chunks, in order. Text says nothing of
// how the picture looks, and Qt's reader unpacks every compressed text and
// keeps it, so a few bytes of it can cost gigabytes. A chunk that claims
// more than the bytes hold is left out, but for pixels cut short (or a
// chunk header cut short), which are kept for the decoder to report.
std::vector<FileRange> PngRunsWithoutText(Bytes png);

// Those runs, joined.
QByteArray PngWithoutText(Bytes png);

}  // namespace platform
