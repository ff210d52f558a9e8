// HEIC, HEIF and AVIF files: our brand check and reading of the boxes,
// libheif's or libavif's parse and decode, then the thumbnail choice, the
// colour and the scaling.
#include "fuzz_support.h"

#include "platform/core/error.h"
#include "platform/picture/heif_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const platform::PictureSource source = platform::PictureSource::FromBytes(fuzz::Bytes(data, size));
        platform::PictureSource::Reading reading = source.open();
        fuzz::RenderAsShown(*platform::LoadHeifPicture(source, reading));
    } catch (const platform::Error&) {}
    return 0;
}
