// TIFF files: Qt's reader over libtiff, the orientation it reports, and the turn upright.
#include "fuzz_support.h"

#include "platform/core/error.h"
#include "platform/picture/reader_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const QByteArray bytes = fuzz::Bytes(data, size);
        fuzz::RenderAsShown(*platform::LoadTiffPicture(platform::PictureSource::FromBytes(bytes), bytes));
    } catch (const platform::Error&) {}
    return 0;
}
