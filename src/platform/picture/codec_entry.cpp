#include "platform/picture/codec_parts.h"

extern "C" __attribute__((visibility("default"))) const platform::codecs::Table* qp_codec_table(
    std::size_t expectedSize) {
    using namespace platform::codecs;
    static constexpr Table kTable{HeifHeader, HeifDecode, AvifHeader, AvifDecode, JxlHeader, JxlDecode};
    return expectedSize == sizeof(Table) ? &kTable : nullptr;
}
