#pragma once

#include "platform/picture/decode_job.h"
#include "platform/picture/picture_source.h"

#include <stop_token>

namespace platform {

// What a decoder takes beside the picture's own memory: glibc gives each of
// its threads a stack of 8 MiB, counted whole.
inline constexpr std::int64_t kDecoderThreadBytes = std::int64_t{64} << 20;

// A HEIF or AVIF picture decoded through the codec module and shrunk by whole
// factors towards `job.target`, read from `reading`. The libraries decode a
// coded image in one call that nothing stops and allocate as they please, so
// the decode runs in a process of its own, held to `job.memoryBound`, and
// killed the moment the stop is requested: the result is then a null image
// without an error. A decoder that dies or runs out of memory gives the
// picture's "does not decode".
codecs::Decoded DecodeShrunk(const codecs::Job& job, PictureSource::Reading& reading, const std::stop_token& stop);

// The same decode in this process, where the stop is seen only between the
// library's calls and its memory is not held: for a picture so small that it
// decodes in a few milliseconds, which a process of its own would cost more.
codecs::Decoded DecodeShrunkHere(const codecs::Job& job, PictureSource::Reading& reading, const std::stop_token& stop);

// The largest resident memory a decoder process reached since the last call,
// in KiB, for the bench to count beside the program's own.
long TakeDecoderPeakKiB();

}  // namespace platform
