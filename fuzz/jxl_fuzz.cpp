// JPEG XL files: our feeding of libjxl in slices, its decode, and the turn upright.
#include "fuzz_support.h"

#include "platform/core/error.h"
#include "platform/picture/jxl_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const QByteArray bytes = fuzz::Bytes(data, size);
        fuzz::RenderAsShown(*platform::LoadJxlPicture(platform::PictureSource::FromBytes(bytes)));
    } catch (const platform::Error&) {}
    return 0;
}
