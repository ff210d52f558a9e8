#include "platform/picture/jpeg_decoder.h"

#include "platform/picture/format_module.h"
#include "platform/picture/scaled_picture.h"

namespace platform {

JpegHeader ReadJpegHeader(PictureSource::Reading& reading) {
    const formats::Table& table = Formats();
    const FormatFile file(reading);
    return file.take(table.readJpegHeader(file.file()));
}

QImage DecodeJpeg(PictureSource::Reading& reading, QSize target, const std::stop_token& stop) {
    const formats::Table& table = Formats();
    const FormatFile file(reading);
    return file.take(table.decodeJpeg(file.file(), target, stop));
}

QImage DecodeJpegRegion(PictureSource::Reading& reading, unsigned eighths, QRect region, const std::stop_token& stop) {
    if (region.isEmpty()) return {};
    CheckDecodedSize(region.size());
    const formats::Table& table = Formats();
    const FormatFile file(reading);
    return file.take(table.decodeJpegRegion(file.file(), eighths, region, stop));
}

}  // namespace platform
