// WebP files: our reading of the chunks for the first frame's place,
// coding and profile, then its decode in slices at the sizes the window shows.
#include "fuzz_support.h"

#include "platform/core/error.h"
#include "platform/picture/webp_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const QByteArray bytes = fuzz::Bytes(data, size);
        const platform::PictureSource source = platform::PictureSource::FromBytes(bytes);
        platform::PictureSource::Reading reading = source.open();
        fuzz::RenderAsShown(*platform::LoadWebpPicture(source, reading));
    } catch (const platform::Error&) {}
    return 0;
}
