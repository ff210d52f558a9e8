#pragma once

#include "platform/picture/codec_table.h"

// Inside the codec module: its decoders and how they fail.
namespace platform::codecs {

// Raised inside the module only; its entry points hand the text back.
struct Failure {
    const char* message;
};

template <typename Result, typename Work>
Result Guarded(Work work) {
    try {
        return work();
    } catch (const Failure& failure) {
        Result result;
        result.error = failure.message;
        return result;
    }
}

Header HeifHeader(const Input& input, int maxSide);
Decoded HeifDecode(const Input& input, QSize target, const HeifLimits& limits);
Header AvifHeader(const Input& input);
Decoded AvifDecode(const Input& input, QSize coded);
Header JxlHeader(const Input& input, std::int64_t maxBytes);
Decoded JxlDecode(const Input& input, std::int64_t maxBytes);

}  // namespace platform::codecs
