#include "platform/dib/dib_header.h"

#include "platform/core/error.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace platform {
namespace {

constexpr std::int64_t kFileHeaderSize = 14;
constexpr quint32 kCoreHeaderSize = 12;
constexpr quint32 kOs2HeaderSize = 64;

enum Compression : quint32 { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6 };

// Holds core and longer headers alike; a core header leaves compression and colorsUsed at their
// defaults.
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
    return size == kCoreHeaderSize || size == 40 || size == 52 || size == 56 || size == kOs2HeaderSize || size == 108 ||
           size == 124;
}

InfoHeader ReadInfoHeader(Bytes dib) {
    ByteReader r(dib);
    InfoHeader h;
    h.size = r.u32();
    if (!r.ok()) throw Error("The picture's data ends too early", Cause::CutShort);
    if (!IsKnownHeaderSize(h.size)) throw Error("The bitmap's header is of an unknown kind");
    if (dib.size() < h.size) throw Error("The picture's data ends too early", Cause::CutShort);
    if (h.core()) {
        h.width = r.u16();
        h.height = r.u16();
        h.planes = r.u16();
        h.bitCount = r.u16();
        return h;
    }
    h.width = r.i32();
    h.height = r.i32();
    h.planes = r.u16();
    h.bitCount = r.u16();
    h.compression = r.u32();
    r.skip(12);
    h.colorsUsed = r.u32();
    return h;
}

DibEncoding EncodingOf(const InfoHeader& h) {
    // RLE is accepted only at its own depth, and masks only at 16 or 32 bits and not with the
    // 64-byte header.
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
    // The lowest 32-bit height is refused because its magnitude does not fit the same type.
    if (h.width <= 0 || h.height == 0 || h.height == std::numeric_limits<std::int32_t>::min())
        throw Error("The bitmap's size is not valid");
    // Called only for the Error it may raise; LayoutOf calls it again for the value.
    EncodingOf(h);
}

bool HasMasks(const InfoHeader& h) { return h.compression == kBitfields || h.compression == kAlphaBitfields; }

// Reads the channel masks; returns where the palette starts.
std::int64_t ReadMasks(Bytes dib, const InfoHeader& h, DibLayout& layout) {
    layout.masks = DefaultMasks(h.bitCount);
    if (!HasMasks(h)) {
        // Plain 32-bit pixels keep their colour layout, but a header that has
        // an alpha mask says the fourth byte is alpha.
        if (h.bitCount == 32 && h.size >= 56) {
            ByteReader r(dib, 52);
            layout.masks[3] = r.u32();
            if (!r.ok()) throw Error("The picture's data ends too early", Cause::CutShort);
        }
        return h.size;
    }
    const bool inHeader = h.size >= 52;
    const std::int64_t start = inHeader ? 40 : h.size;
    const bool alpha = inHeader ? h.size >= 56 : h.compression == kAlphaBitfields;
    ByteReader r(dib, static_cast<std::size_t>(start));
    const quint32 red = r.u32(), green = r.u32(), blue = r.u32();
    layout.masks = {red, green, blue, alpha ? r.u32() : 0};
    if (!r.ok()) throw Error("The picture's data ends too early", Cause::CutShort);
    return inHeader ? h.size : start + (alpha ? 16 : 12);
}

std::int64_t DeclaredPaletteSize(const InfoHeader& h) {
    // 4 bits give 16 entries. Above 8 bits colorsUsed may still declare a palette, which has to be
    // counted to find the pixels behind it.
    const std::int64_t full = h.bitCount <= 8 ? std::int64_t{1} << h.bitCount : 0;
    if (h.core() || h.colorsUsed == 0) return full;
    return h.colorsUsed;
}

// Entries that lie past `end` or past the data stay black.
void ReadPalette(Bytes dib, const InfoHeader& h, std::int64_t start, std::int64_t end, DibLayout& layout) {
    layout.palette.fill(qRgb(0, 0, 0));
    if (h.bitCount > 8) return;
    const int entry = h.core() ? 3 : 4;
    end = std::min<std::int64_t>(end, static_cast<std::int64_t>(dib.size()));
    // With the palette at 40 and its end at 104, 4-byte entries leave room for 16, even if 256 are
    // declared. A start beyond the end gives none.
    const std::int64_t available = std::max<std::int64_t>(0, (end - start) / entry);
    const std::int64_t count = std::min({DeclaredPaletteSize(h), available, std::int64_t{256}});
    for (std::int64_t i = 0; i < count; ++i) {
        // Entries are stored blue, green, red; a fourth byte is ignored.
        const std::uint8_t* bgr = dib.data() + start + i * entry;
        layout.palette[static_cast<std::size_t>(i)] = qRgb(bgr[2], bgr[1], bgr[0]);
    }
}

DibLayout LayoutOf(const InfoHeader& h) {
    DibLayout layout;
    layout.width = h.width;
    layout.height = h.height < 0 ? -h.height : h.height;
    layout.topDown = h.height < 0;
    layout.bitCount = h.bitCount;
    layout.encoding = EncodingOf(h);
    return layout;
}

std::int64_t PaletteBytes(const InfoHeader& h) { return DeclaredPaletteSize(h) * (h.core() ? 3 : 4); }

// `dib` starts at the info header; a declared pixel offset counts from there.
DibLayout ParseDib(Bytes dib, std::optional<std::int64_t> declaredOffset) {
    const InfoHeader h = ReadInfoHeader(dib);
    CheckInfoHeader(h);
    DibLayout layout = LayoutOf(h);
    const std::int64_t paletteStart = ReadMasks(dib, h, layout);
    const std::int64_t computed = paletteStart + PaletteBytes(h);
    const auto size = static_cast<std::int64_t>(dib.size());
    // An offset inside the header or outside the data gives way to the computed one, such as 40 +
    // 256 * 4 = 1064 for 8 bits with a 40-byte header and a full palette.
    const bool declaredUsable = declaredOffset && *declaredOffset >= paletteStart && *declaredOffset < size;
    layout.pixelOffset = declaredUsable ? *declaredOffset : computed;
    if (layout.pixelOffset >= size) throw Error("The bitmap has no pixel data");
    ReadPalette(dib, h, paletteStart, layout.pixelOffset, layout);
    return layout;
}

}  // namespace

std::array<quint32, 4> DefaultMasks(int bitCount) {
    if (bitCount == 16) return {0x7C00, 0x03E0, 0x001F, 0};
    return {0xFF0000, 0x00FF00, 0x0000FF, 0};
}

DibLayout ParseBitmapFile(Bytes file) {
    ByteReader r(file, 10);
    if (!StartsWith(file, "BM")) throw Error("Not a bitmap file");
    const std::int64_t declared = static_cast<std::int64_t>(r.u32()) - kFileHeaderSize;
    if (!r.ok()) throw Error("The picture's data ends too early", Cause::CutShort);
    DibLayout layout = ParseDib(Slice(file, kFileHeaderSize), declared);
    layout.pixelOffset += kFileHeaderSize;
    return layout;
}

DibLayout ParseHeaderlessDib(Bytes dib) { return ParseDib(dib, std::nullopt); }

DibLayout ParseDibInfo(Bytes info) {
    const InfoHeader h = ReadInfoHeader(info);
    CheckInfoHeader(h);
    DibLayout layout = LayoutOf(h);
    const std::int64_t paletteStart = ReadMasks(info, h, layout);
    // Palette entries the data lacks stay black instead of raising an Error.
    ReadPalette(info, h, paletteStart, paletteStart + PaletteBytes(h), layout);
    return layout;
}

bool LooksLikeHeaderlessDib(Bytes head) {
    try {
        const InfoHeader h = ReadInfoHeader(head);
        CheckInfoHeader(h);
        // The plane count is tested only here; the parsing functions accept other values.
        return h.planes == 1;
    } catch (const Error&) { return false; }
}

}  // namespace platform
