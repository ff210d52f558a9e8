// The BMP, DIB and RLE decoder: a file with its "BM" header, or a bare DIB.
#include "fuzz_support.h"

#include "platform/core/error.h"
#include "platform/picture/bitmap_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    try {
        const platform::PictureSource source = platform::PictureSource::FromBytes(bytes);
        platform::PictureSource::Reading reading = source.open();
        fuzz::RenderAsShown(*platform::LoadBitmapPicture(source, reading, bytes.startsWith("BM")));
    } catch (const platform::Error&) {}
    return 0;
}
