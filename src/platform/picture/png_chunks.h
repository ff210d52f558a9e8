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
// keeps it, so a few bytes of it can cost gigabytes. From a chunk that does
// not fit the bytes on, the rest is kept as it is, for the decoder to say
// what is wrong, unless that chunk is text: then it is left out with the rest.
std::vector<FileRange> PngRunsWithoutText(Bytes png);

// Those runs, joined.
QByteArray PngWithoutText(Bytes png);

}  // namespace platform
