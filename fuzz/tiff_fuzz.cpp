// TIFF files: libtiff's reading of the first image, in bands, through our
// reader; the orientation its directory states, and the turn upright.
#include "fuzz_support.h"

#include "platform/core/error.h"
#include "platform/picture/tiff_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const platform::PictureSource source = platform::PictureSource::FromBytes(fuzz::Bytes(data, size));
        platform::PictureSource::Reading reading = source.open();
        fuzz::RenderAsShown(*platform::LoadTiffPicture(source, reading));
    } catch (const platform::Error&) {}
    return 0;
}
