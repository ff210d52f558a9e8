/*
 * Turns a bitmap's headers into a DibLayout that tells a decoder where the pixels start and how to
 * read them. ParseDib serves both entry points and depends on its order: the info header is read
 * and checked, the masks settle where the palette starts, and the pixel offset then bounds the
 * palette. ParseBitmapFile takes off the file header and adds its length back to the offset, while
 * LooksLikeHeaderlessDib runs the header checks alone and turns their Error into false.
 */
#include "platform/picture/dib_header.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace platform {
namespace {

constexpr std::int64_t kFileHeaderSize = 14;
constexpr quint32 kCoreHeaderSize = 12;
constexpr quint32 kOs2HeaderSize = 64;

enum Compression : quint32 { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6 };

struct InfoHeader {
    quint32 size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    int planes = 0;
    int bitCount = 0;
    quint32 compression = kRgb;
    quint32 colorsUsed = 0;

    bool core() const { return size == kCoreHeaderSize; }
};

bool IsKnownHeaderSize(quint32 size) {
    return size == kCoreHeaderSize || size == 40 || size == 52 || size == 56 || size == kOs2HeaderSize ||
           size == 108 || size == 124;
}

InfoHeader ReadInfoHeader(ByteView dib) {
    InfoHeader h;
    h.size = dib.u32(0);
    if (!IsKnownHeaderSize(h.size)) throw Error("The bitmap's header is of an unknown kind");
    // Demands the whole stated header now, so a cut one fails here even if the fields read below
    // would still fit.
    dib.at(0, h.size);
    // The 12-byte header holds unsigned 16-bit sizes and no compression or colour count; those
    // keep their defaults, and the height can't be negative.
    if (h.core()) {
        h.width = dib.u16(4);
        h.height = dib.u16(6);
        h.planes = dib.u16(8);
        h.bitCount = dib.u16(10);
        return h;
    }
    h.width = dib.i32(4);
    h.height = dib.i32(8);
    h.planes = dib.u16(12);
    h.bitCount = dib.u16(14);
    h.compression = dib.u32(16);
    h.colorsUsed = dib.u32(32);
    return h;
}

DibEncoding EncodingOf(const InfoHeader& h) {
    const bool os2 = h.size == kOs2HeaderSize;
    switch (h.compression) {
    case kRgb: return DibEncoding::Plain;
    case kRle8:
        if (h.bitCount == 8) return DibEncoding::Rle8;
        break;
    case kRle4:
        if (h.bitCount == 4) return DibEncoding::Rle4;
        break;
    case kBitfields:
    case kAlphaBitfields:
        // Masks are accepted only for 16 and 32 bits, and not with the 64-byte header, so
        // ReadMasks never meets that size with masks.
        if (!os2 && (h.bitCount == 16 || h.bitCount == 32)) return DibEncoding::Plain;
        break;
    default: break;
    }
    throw Error("The bitmap's compression is not supported");
}

void CheckInfoHeader(const InfoHeader& h) {
    const bool depthOk = h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 24 ||
                         (!h.core() && (h.bitCount == 16 || h.bitCount == 32));
    if (!depthOk) throw Error("The bitmap's colour depth is not supported");
    // A negative height is valid and means the top row comes first. The lowest 32-bit value is
    // refused because its magnitude, 2147483648, does not fit a signed 32-bit number.
    if (h.width <= 0 || h.height == 0 || h.height == std::numeric_limits<std::int32_t>::min())
        throw Error("The bitmap's size is not valid");
    // Called only for the Error it throws on an unsupported compression.
    EncodingOf(h);
}

std::array<quint32, 4> DefaultMasks(int bitCount) {
    if (bitCount == 16) return {0x7C00, 0x03E0, 0x001F, 0};
    return {0xFF0000, 0x00FF00, 0x0000FF, 0};
}

bool HasMasks(const InfoHeader& h) { return h.compression == kBitfields || h.compression == kAlphaBitfields; }

// Reads the channel masks; returns where the palette starts.
std::int64_t ReadMasks(ByteView dib, const InfoHeader& h, DibLayout& layout) {
    layout.masks = DefaultMasks(h.bitCount);
    if (!HasMasks(h)) return h.size;
    // The masks start at byte 40 either way, but only a longer header counts them in its size. A
    // 40-byte header with three masks puts the palette at 52, with four at 56; a 124-byte header
    // puts it at 124.
    const bool inHeader = h.size >= 52;
    const std::int64_t start = inHeader ? 40 : h.size;
    const bool alpha = inHeader ? h.size >= 56 : h.compression == kAlphaBitfields;
    layout.masks = {dib.u32(start), dib.u32(start + 4), dib.u32(start + 8), alpha ? dib.u32(start + 12) : 0};
    return inHeader ? h.size : start + (alpha ? 16 : 12);
}

std::int64_t DeclaredPaletteSize(const InfoHeader& h) {
    const std::int64_t full = h.bitCount <= 8 ? std::int64_t{1} << h.bitCount : 0;
    if (h.core() || h.colorsUsed == 0) return full;
    // Returned uncapped and for deep bitmaps too, since the entries take up room before the pixels
    // even when no palette is used.
    return h.colorsUsed;
}

void ReadPalette(ByteView dib, const InfoHeader& h, std::int64_t start, std::int64_t end, DibLayout& layout) {
    layout.palette.fill(qRgb(0, 0, 0));
    if (h.bitCount > 8) return;
    const int entry = h.core() ? 3 : 4;
    const std::int64_t available = std::max<std::int64_t>(0, (end - start) / entry);
    // Stops at the pixels, so they are not taken for colours: with 4-byte entries from 40 and
    // pixels at 104, 16 are read and the rest stay black.
    const std::int64_t count = std::min({DeclaredPaletteSize(h), available, std::int64_t{256}});
    for (std::int64_t i = 0; i < count; ++i) {
        const uchar* bgr = dib.at(start + i * entry, 3);
        layout.palette[static_cast<std::size_t>(i)] = qRgb(bgr[2], bgr[1], bgr[0]);
    }
}

// `dib` starts at the info header; a declared pixel offset counts from there.
DibLayout ParseDib(ByteView dib, std::optional<std::int64_t> declaredOffset) {
    const InfoHeader h = ReadInfoHeader(dib);
    CheckInfoHeader(h);
    DibLayout layout;
    layout.width = h.width;
    layout.height = h.height < 0 ? -h.height : h.height;
    layout.topDown = h.height < 0;
    layout.bitCount = h.bitCount;
    layout.encoding = EncodingOf(h);
    const std::int64_t paletteStart = ReadMasks(dib, h, layout);
    const std::int64_t computed = paletteStart + DeclaredPaletteSize(h) * (h.core() ? 3 : 4);
    // A declared offset that points into the header or masks, or past the data, gives way to the
    // computed one. For 8 bits, a 40-byte header and no colour count, that is 40 + 256 * 4 = 1064.
    const bool declaredUsable = declaredOffset && *declaredOffset >= paletteStart && *declaredOffset < dib.size();
    layout.pixelOffset = declaredUsable ? *declaredOffset : computed;
    if (layout.pixelOffset >= dib.size()) throw Error("The bitmap has no pixel data");
    ReadPalette(dib, h, paletteStart, layout.pixelOffset, layout);
    return layout;
}

}  // namespace

DibLayout ParseBitmapFile(ByteView file) {
    if (!file.startsWith("BM", 2)) throw Error("Not a bitmap file");
    // A field of 54 becomes 40 here. One below 14 turns negative, which ParseDib passes over for
    // the computed offset.
    const std::int64_t declared = static_cast<std::int64_t>(file.u32(10)) - kFileHeaderSize;
    DibLayout layout = ParseDib(file.from(kFileHeaderSize), declared);
    layout.pixelOffset += kFileHeaderSize;
    return layout;
}

DibLayout ParseHeaderlessDib(ByteView dib) { return ParseDib(dib, std::nullopt); }

bool LooksLikeHeaderlessDib(ByteView head) {
    try {
        const InfoHeader h = ReadInfoHeader(head);
        CheckInfoHeader(h);
        // The plane count is tested only here; parsing ignores it. Masks, palette and pixel offset
        // are not looked at, so parsing can still throw after a true.
        return h.planes == 1;
    } catch (const Error&) {
        return false;
    }
}

}  // namespace platform
