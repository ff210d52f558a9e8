// The whole loader a click in the file list reaches: sniffing, then whichever
// decoder the content picks.
#include "fuzz_support.h"

#include "platform/core/error.h"
#include "platform/loader/picture_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        fuzz::RenderAsShown(*platform::LoadPictureBytes(fuzz::Bytes(data, size)));
    } catch (const platform::Error&) {}
    return 0;
}
