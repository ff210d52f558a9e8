// ICO and CUR files: our directory reading and entry choice, then Qt's decode.
#include "fuzz_support.h"

#include "platform/core/error.h"
#include "platform/picture/icon_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        fuzz::RenderAsShown(*platform::LoadIconPicture(fuzz::Bytes(data, size), {}));
    } catch (const platform::Error&) {}
    return 0;
}
