// GIF files: the first picture's blocks, their codes, and the composition at
// the sizes the window shows.
#include "fuzz_support.h"

#include "platform/core/error.h"
#include "platform/picture/image_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        fuzz::RenderAsShown(*platform::LoadGifPicture(fuzz::Bytes(data, size)));
    } catch (const platform::Error&) {}
    return 0;
}
