#include "platform/picture/format_parts.h"

namespace platform::formats {
namespace {

Result<JpegHeader> ReadJpegHeaderOf(const File& file) {
    return Guarded([&] { return ReadJpegHeader(Reading(file)); });
}

Result<QImage> DecodeJpegOf(const File& file, QSize target, const std::stop_token& stop) {
    return Guarded([&] { return DecodeJpeg(Reading(file), target, stop); });
}

Result<QImage> DecodeJpegRegionOf(const File& file, unsigned eighths, QRect region, const std::stop_token& stop) {
    return Guarded([&] { return DecodeJpegRegion(Reading(file), eighths, region, stop); });
}

Result<PngHead> ReadPngHeadOf(const File& file) {
    return Guarded([&] { return ReadPngHead(Reading(file)); });
}

Result<QImage> DecodePngOf(const File& file, const PngHead& head, QSize target, const std::stop_token& stop) {
    return Guarded([&] { return DecodePng(Reading(file), head, target, stop); });
}

Result<TiffHead> ReadTiffHeadOf(const File& file) {
    return Guarded([&] { return ReadTiffHead(Reading(file)); });
}

Result<QImage> DecodeTiffOf(const File& file, const TiffHead& head, QSize target, const std::stop_token& stop) {
    return Guarded([&] { return DecodeTiff(Reading(file), head, target, stop); });
}

Result<WebpLayout> ReadWebpLayoutOf(const File& file) {
    return Guarded([&] { return ReadWebpLayout(Reading(file)); });
}

Result<QImage> DecodeWebpOf(const File& file, const WebpLayout& layout, QSize drawn, const std::stop_token& stop) {
    return Guarded([&] { return DecodeWebp(Reading(file), layout, drawn, stop); });
}

}  // namespace
}  // namespace platform::formats

extern "C" __attribute__((visibility("default"))) const platform::formats::Table* qp_format_table(
    std::size_t expectedSize) {
    using namespace platform::formats;
    static constexpr Table kTable{ReadJpegHeaderOf, DecodeJpegOf,   DecodeJpegRegionOf, InSrgb,           ReadPngHeadOf,
                                  DecodePngOf,      ReadTiffHeadOf, DecodeTiffOf,       ReadWebpLayoutOf, DecodeWebpOf};
    return expectedSize == sizeof(Table) ? &kTable : nullptr;
}
