/*
 * Turns a device-independent bitmap into a 32-bit QImage. The header is first read into one format
 * record, and pixel layouts that the row decoder has no branch for are refused before a palette or
 * a pixel is touched. A packed bitmap is only split into header with table and pixel rows, then
 * goes the same way. The byte counts are checked before the rows are decoded, because the pixel
 * loops do no bounds checks.
 */
#include "platform/metafile/dib.h"

#include "platform/metafile/byte_reader.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace metafile {
namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::size_t kInfoHeaderSize = 40;

struct DibFormat {
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative for rows stored top-down
    int bitCount = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colorsUsed = 0;
    std::uint32_t masks[3] = {};
    std::size_t headerSize = 0;
    std::size_t tableEntrySize = 4;
    std::size_t tableBytes = 0;  // colour table plus the bit-field masks that follow a short header
};

std::optional<DibFormat> ReadFormat(ByteReader r) {
    DibFormat f;
    f.headerSize = r.u32();
    if (f.headerSize == kCoreHeaderSize) {
        f.width = r.u16();
        f.height = r.u16();
        r.u16();
        f.bitCount = r.u16();
        f.tableEntrySize = 3;
    } else if (f.headerSize >= kInfoHeaderSize) {
        f.width = r.i32();
        f.height = r.i32();
        r.u16();
        f.bitCount = r.u16();
        f.compression = r.u32();
        r.skip(12);
        f.colorsUsed = r.u32();
        r.u32();
        if (f.compression == kBiBitfields) {
            for (auto& mask : f.masks) mask = r.u32();  // inside V4/V5 headers, or just after a short one
            // Just the 12 mask bytes are counted here and DecodePackedDib adds the colour entries,
            // so a 16-bit masked bitmap without entries has its rows at 40 + 12 = 52.
            if (f.headerSize == kInfoHeaderSize) f.tableBytes = 12;
        }
    } else {
        return std::nullopt;
    }
    if (!r.ok() || f.width <= 0 || f.height == 0) return std::nullopt;
    // Both factors come from at most 32 bits, so the 64-bit product cannot overflow; 8192 by 8192
    // just meets the limit and passes.
    if (f.width * (f.height < 0 ? -f.height : f.height) > kMaxDibPixels) return std::nullopt;
    return f;
}

QImage::Format TargetFormat(bool keepAlpha) {
    return keepAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

// Reads the palette of an indexed bitmap (entries beyond the table stay black).
std::optional<std::vector<QRgb>> ReadPalette(Bytes table, const DibFormat& f) {
    // The palette gets an entry for each value a pixel of this depth can have, 16 for 4 bits, so
    // DecodeRow can index it unchecked even when the file supplies fewer.
    const std::size_t max = std::size_t{1} << f.bitCount;
    std::size_t count = f.colorsUsed ? f.colorsUsed : max;
    if (count > max) count = max;
    if (count * f.tableEntrySize > table.size()) return std::nullopt;
    std::vector<QRgb> palette(max, qRgb(0, 0, 0));
    for (std::size_t i = 0; i < count; ++i) {
        const auto* e = &table[i * f.tableEntrySize];
        palette[i] = qRgb(e[2], e[1], e[0]);
    }
    return palette;
}

// One channel from a bit-field mask, scaled to 0-255.
int Channel(std::uint32_t pixel, std::uint32_t mask) {
    // An empty mask would make the shift 32 and the divisor 0. With mask 0x7C00 the shift is 10
    // and max 31, so a field of 16 gives 16 * 255 / 31 = 131.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t max = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
}

QRgb DirectPixel(const std::uint8_t* p, const DibFormat& f, bool keepAlpha) {
    if (f.bitCount == 24) return qRgb(p[2], p[1], p[0]);
    std::uint32_t v = p[0] | (p[1] << 8);
    if (f.bitCount == 32) v |= (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
    if (f.compression == kBiBitfields)
        return qRgb(Channel(v, f.masks[0]), Channel(v, f.masks[1]), Channel(v, f.masks[2]));
    if (f.bitCount == 16) return qRgb(Channel(v, 0x7C00), Channel(v, 0x03E0), Channel(v, 0x001F));
    if (!keepAlpha) return qRgb(p[2], p[1], p[0]);
    // Blended bitmaps come premultiplied; a channel above its alpha would be invalid.
    const int a = p[3];
    return qRgba(std::min<int>(p[2], a), std::min<int>(p[1], a), std::min<int>(p[0], a), a);
}

void DecodeRow(const std::uint8_t* row, QRgb* out, const DibFormat& f, const std::vector<QRgb>& palette,
               bool keepAlpha) {
    const int bpp = f.bitCount;
    for (std::int64_t x = 0; x < f.width; ++x) {
        if (bpp <= 8) {
            // The leftmost pixel sits in the highest bits. With 4 bits, x = 3 starts at bit 12:
            // byte 1, shift 8 - 4 - 4 = 0, the low half.
            const std::int64_t bit = x * bpp;
            const int shift = 8 - bpp - static_cast<int>(bit % 8);
            out[x] = palette[(row[bit / 8] >> shift) & ((1 << bpp) - 1)];
        } else {
            out[x] = DirectPixel(row + x * (bpp / 8), f, keepAlpha);
        }
    }
}

bool Supported(const DibFormat& f) {
    switch (f.bitCount) {
    case 1: case 4: case 8: case 24: return f.compression == kBiRgb;
    case 16: case 32: return f.compression == kBiRgb || f.compression == kBiBitfields;
    default: return false;
    }
}

}  // namespace

QImage DecodeDib(Bytes info, Bytes bits, bool keepAlpha) {
    const auto format = ReadFormat(ByteReader(info));
    // headerSize is the file's own claim and may exceed what ReadFormat consumed, so it is checked
    // before subspan relies on it.
    if (!format || !Supported(*format) || format->headerSize > info.size()) return {};
    const DibFormat& f = *format;
    std::vector<QRgb> palette;
    if (f.bitCount <= 8) {
        auto table = ReadPalette(info.subspan(f.headerSize), f);
        if (!table) return {};
        palette = std::move(*table);
    }
    const std::int64_t rows = f.height < 0 ? -f.height : f.height;
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
    // 16 bytes.
    const std::int64_t stride = ((f.width * f.bitCount + 31) / 32) * 4;
    if (stride * rows > static_cast<std::int64_t>(bits.size())) return {};
    QImage image(static_cast<int>(f.width), static_cast<int>(rows), TargetFormat(keepAlpha));
    if (image.isNull()) return {};
    for (std::int64_t y = 0; y < rows; ++y) {
        // Bottom-up storage is flipped here: of 3 rows, image row 0 comes from stored row 2.
        const std::int64_t line = f.height < 0 ? y : rows - 1 - y;
        DecodeRow(&bits[line * stride], reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y))), f,
                  palette, keepAlpha);
    }
    return image;
}

QImage DecodePackedDib(Bytes dib, bool keepAlpha) {
    const auto f = ReadFormat(ByteReader(dib));
    if (!f || !Supported(*f)) return {};
    // Indexed bitmaps without a count carry a full table; the others carry as many entries as counted.
    std::size_t entries = f->colorsUsed;
    if (f->bitCount <= 8 && entries == 0) entries = std::size_t{1} << f->bitCount;
    // The count is not capped to the depth as it is in ReadPalette: 300 entries at 8 bits still
    // move the rows by 300, though 256 are used.
    const std::size_t table = f->tableBytes + entries * f->tableEntrySize;
    const std::size_t offset = f->headerSize + table;
    if (offset > dib.size()) return {};
    return DecodeDib(dib.first(offset), dib.subspan(offset), keepAlpha);
}

}  // namespace metafile
