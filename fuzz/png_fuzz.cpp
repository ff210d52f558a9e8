// PNG files: our walk of the chunks before the pixels (cICP, eXIf), then
// libspng's decode row by row, shrunk at the sizes the window shows.
#include "fuzz_support.h"

#include "platform/core/error.h"
#include "platform/picture/png_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const platform::PictureSource source = platform::PictureSource::FromBytes(fuzz::Bytes(data, size));
        platform::PictureSource::Reading reading = source.open();
        fuzz::RenderAsShown(*platform::LoadPngPicture(source, reading));
    } catch (const platform::Error&) {}
    return 0;
}
