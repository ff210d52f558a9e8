#include "platform/metafile/bitmaps.h"

#include "platform/core/error.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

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
    // Dividing by the height avoids the overflow that stride times height could cause, but needs a
    // nonzero height. With 10 bytes and 3 rows the quotient is 3, so a stride of 4 is refused.
    if (plain && l.stride() > static_cast<std::int64_t>(dib.pixels.size()) / l.height) return std::nullopt;
    return dib;
}

// The colours a device without a palette of its own draws device bitmaps
// in: the sixteen of four bits, and at eight bits the twenty static ones at
// either end, the slots between black as the bitmap reader leaves them.
std::array<QRgb, 257> DevicePalette(int bitsPixel) {
    static constexpr std::array<QRgb, 8> kDark = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000,
                                                  0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0};
    static constexpr std::array<QRgb, 8> kLight = {0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                                   0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    std::array<QRgb, 257> palette{};
    palette.fill(qRgb(0, 0, 0));
    std::copy(kDark.begin(), kDark.end(), palette.begin());
    std::copy(kLight.begin(), kLight.end(), palette.begin() + (bitsPixel == 4 ? 8 : 248));
    if (bitsPixel == 8) {
        palette[8] = 0xFFC0DCC0;
        palette[9] = 0xFFA6CAF0;
        palette[246] = 0xFFFFFBF0;
        palette[247] = 0xFFA0A0A4;
    }
    return palette;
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
    // Each side is clamped on its own, so 3000 by 20 becomes 1024 by 20.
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
    platform::DibLayout layout;
    layout.width = size.width();
    layout.height = size.height();
    layout.topDown = true;
    layout.bitCount = bitsPixel;
    layout.masks = platform::DefaultMasks(bitsPixel);
    layout.palette = DevicePalette(bitsPixel);
    // The rows in the bitmap reader's layout: whole 32-bit words each.
    const auto stride = static_cast<std::size_t>(layout.stride());
    const std::size_t rowBytes = std::min(stride, static_cast<std::size_t>(widthBytes));
    std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(size.height()));
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(rows.data() + stride * static_cast<std::size_t>(y), bits.data() + y * widthBytes, rowBytes);
    return PatternTile(DibBits{layout, Bytes(rows), platform::DibAlpha::Ignore, bitsPixel == 1}, {});
}

}  // namespace metafile
