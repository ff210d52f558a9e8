// JPEG XL files: our feeding of libjxl in slices, its decode, and the turn upright.
#include "fuzz_support.h"

#include "platform/core/error.h"
#include "platform/picture/jxl_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        fuzz::RenderAsShown(*platform::LoadJxlPicture(fuzz::Bytes(data, size)));
    } catch (const platform::Error&) {
    }
    return 0;
}
