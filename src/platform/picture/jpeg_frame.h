#pragma once

#include "platform/bytes/byte_reader.h"

#include <cstdint>

namespace platform {

// What a JPEG's markers tell before any decoding.
struct JpegFrame {
    std::int64_t width = 0;
    std::int64_t height = 0;
    // Bytes the decoder holds at once whatever the output size: the whole
    // image's coefficients for progressive files and for sequential ones that
    // send their components in separate scans, else 0.
    std::int64_t wholeImageBytes = 0;
};

// Walks the markers up to the frame and its scans; raises Error when there
// is no readable frame header.
JpegFrame ReadJpegFrame(Bytes bytes);

}  // namespace platform
