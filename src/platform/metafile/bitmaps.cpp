#include "platform/metafile/bitmaps.h"

#include "platform/core/error.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace metafile {
namespace {

constexpr std::int64_t kMaxTileSide = 1024;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::int64_t kMaxSide = std::numeric_limits<int>::max();

// Records give a bitmap's pixels their own size, so rows that are not all
// there mean a damaged record: it is left out, not drawn half black.
std::optional<DibBits> Complete(DibBits dib) {
    const platform::DibLayout& l = dib.layout;
    const bool plain = l.encoding == platform::DibEncoding::Plain;
    if (plain && l.stride() > static_cast<std::int64_t>(dib.pixels.size()) / l.height) return std::nullopt;
    return dib;
}

}  // namespace

QSize DibBits::size() const {
    return {static_cast<int>(std::min(layout.width, kMaxSide)), static_cast<int>(std::min(layout.height, kMaxSide))};
}

QImage DibBits::decode(QSize size, const std::stop_token& stop) const {
    try {
        return platform::DecodeDib(layout, pixels, size, alpha, stop);
    } catch (const platform::Error&) { return {}; }
}

std::optional<DibBits> ReadDib(Bytes info, Bytes bits, platform::DibAlpha alpha) {
    try {
        DibBits dib{platform::ParseDibInfo(info), bits, alpha};
        const std::uint32_t header = ByteReader(info).u32();
        const std::uint64_t table = std::uint64_t{header} + (header == kCoreHeaderSize ? 2 * 3 : 2 * 4);
        dib.monochrome = dib.layout.bitCount == 1 && info.size() < table;
        return Complete(dib);
    } catch (const platform::Error&) { return std::nullopt; }
}

std::optional<DibBits> ReadPackedDib(Bytes dib) {
    try {
        const platform::DibLayout layout = platform::ParseHeaderlessDib(dib);
        return Complete(DibBits{layout, platform::Slice(dib, static_cast<std::uint64_t>(layout.pixelOffset))});
    } catch (const platform::Error&) { return std::nullopt; }
}

QSize PatternTileSize(const DibBits& dib) {
    const auto side = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 1, kMaxTileSide)); };
    return {side(dib.layout.width), side(dib.layout.height)};
}

QImage PatternTile(const std::optional<DibBits>& dib, const std::stop_token& stop) {
    if (!dib) return {};
    if (!dib->monochrome) return dib->decode(PatternTileSize(*dib), stop);
    DibBits bits = *dib;
    bits.layout.palette[0] = qRgb(0, 0, 0);
    bits.layout.palette[1] = qRgb(255, 255, 255);
    const QImage tile = bits.decode(PatternTileSize(*dib), stop);
    if (tile.isNull()) return {};
    return tile.convertToFormat(QImage::Format_Mono, {qRgb(0, 0, 0), qRgb(255, 255, 255)}, Qt::ThresholdDither);
}

std::optional<Bitmap16> ReadBitmap16(Bytes params) {
    ByteReader r(params);
    r.u16();  // the type
    const int width = r.i16(), height = r.i16(), widthBytes = r.i16();
    const int planes = r.u8(), bitsPixel = r.u8();
    r.skip(4 + 18);  // where the bits were in memory, and reserved bytes
    if (!r.ok() || planes != 1 || width < 1 || height < 1 || width > kMaxTileSide || height > kMaxTileSide ||
        widthBytes < (std::int64_t{width} * bitsPixel + 7) / 8 ||
        std::int64_t{widthBytes} * height > static_cast<std::int64_t>(r.remaining()))
        return std::nullopt;
    return Bitmap16{QSize(width, height), bitsPixel, widthBytes, r.bytes(r.remaining())};
}

QImage Bitmap16::tile() const {
    if (bitsPixel == 1) {
        QImage image(size, QImage::Format_Mono);
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        const auto rowBytes = static_cast<std::size_t>((size.width() + 7) / 8);
        for (int y = 0; y < size.height(); ++y) std::memcpy(image.scanLine(y), bits.data() + y * widthBytes, rowBytes);
        return image;
    }
    if (bitsPixel != 24 && bitsPixel != 32) return {};
    QImage image(size, QImage::Format_RGB32);
    const int step = bitsPixel / 8;
    for (int y = 0; y < size.height(); ++y) {
        const std::uint8_t* row = bits.data() + y * widthBytes;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) out[x] = qRgb(row[step * x + 2], row[step * x + 1], row[step * x]);
    }
    return image;
}

}  // namespace metafile
