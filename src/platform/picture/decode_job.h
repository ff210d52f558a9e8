#pragma once

#include "platform/picture/codec_table.h"

#include <cstdint>

// A decode of the codec module's HEIF and AVIF pictures as a job: what the
// program asks of the decoder process, which runs it through the same table.
namespace platform::codecs {

enum class Library : std::uint8_t { Heif, Avif };

struct Job {
    Library library = Library::Heif;
    QSize target;       // the size shown: the result is shrunk towards it
    HeifLimits limits;  // a HEIF's
    QSize coded;        // an AVIF's frame size
    // All that the decoder may allocate, its library's own memory included.
    std::int64_t memoryBound = 0;
};

inline Decoded Decode(const Table& table, const Job& job, const Input& input) {
    return job.library == Library::Avif ? table.avifDecode(input, job.coded)
                                        : table.heifDecode(input, job.target, job.limits);
}

inline const char* DoesNotDecode(Library library) {
    return library == Library::Avif ? "The AVIF picture does not decode" : "The HEIF picture does not decode";
}

}  // namespace platform::codecs
