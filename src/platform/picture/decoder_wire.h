#pragma once

#include "platform/picture/colour_description.h"
#include "platform/picture/decode_job.h"

#include <cstdint>

// What the program and its decoder process say to each other over a socket
// the decoder finds as descriptor 3: the program sends a Request, then
// answers each read the decoder asks for, a chunk at a time, until the
// decoder sends its Result. The pixels go into the memory file it finds as
// descriptor 4. Both come from one build, so the structures go as they are.
namespace platform::decoder_wire {

inline constexpr int kSocket = 3;
inline constexpr int kPixels = 4;
// A read is answered in chunks of this many bytes, each after a byte saying
// whether it could be read.
inline constexpr std::int64_t kChunk = std::int64_t{1} << 20;
// More than any colour profile or message holds.
inline constexpr std::int64_t kMostText = std::int64_t{16} << 20;

struct Request {
    codecs::Job job;
    std::int64_t fileSize = 0;
};

struct Message {
    enum class Kind : std::int32_t { Read, Result };
    Kind kind = Kind::Read;
    std::int64_t offset = 0;  // a read's
    std::int64_t length = 0;
    // A result's pixels, then the sizes of the profile and the error text that follow it.
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bytesPerLine = 0;
    std::int32_t format = 0;
    bool hasCicp = false;
    Cicp cicp;
    std::int64_t iccBytes = 0;
    std::int64_t errorBytes = 0;
};

// Whole transfers, retried when a signal interrupts them; false when the
// other end is gone or the socket fails.
bool SendAll(int socket, const void* from, std::int64_t length);
bool ReceiveAll(int socket, void* into, std::int64_t length);

}  // namespace platform::decoder_wire
