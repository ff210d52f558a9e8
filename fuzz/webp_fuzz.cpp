// WebP files: libwebp's demuxer and our reading of the first frame's place,
// coding and profile, then its decode in slices at the sizes the window shows.
#include "fuzz_support.h"

#include "platform/core/error.h"
#include "platform/picture/webp_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const QByteArray bytes = fuzz::Bytes(data, size);
        fuzz::RenderAsShown(*platform::LoadWebpPicture(platform::PictureSource::FromBytes(bytes), bytes));
    } catch (const platform::Error&) {}
    return 0;
}
