#include "platform/picture/icon_picture.h"

#include "platform/core/error.h"
#include "platform/picture/image_picture.h"

#include <algorithm>
#include <tuple>

namespace platform {
namespace {

constexpr std::int64_t kDirectoryHeader = 6;
constexpr std::int64_t kDirectoryEntry = 16;
constexpr std::int64_t kMaxIconSide = 1 << 24;  // keeps areas far from overflow

int PngDepth(int bitDepth, int colourType) {
    switch (colourType) {
    case 2: return bitDepth * 3;
    case 4: return bitDepth * 2;
    case 6: return bitDepth * 4;
    default: return bitDepth;  // grey or palette
    }
}

// Measures an entry from its image data: a PNG's IHDR or the DIB's header,
// whose height counts the mask as well.
void Measure(Bytes image, IconEntry& entry) {
    if (StartsWith(image, "\x89PNG\r\n\x1a\n")) {
        ByteReader r(image, 16);
        entry.width = r.u32be();
        entry.height = r.u32be();
        const int bitDepth = r.u8();
        entry.depth = PngDepth(bitDepth, r.u8());
        if (!r.ok()) throw Error("The picture's data ends too early");
        return;
    }
    ByteReader r(image, 4);
    entry.width = r.i32();
    entry.height = r.i32() / 2;
    r.skip(2);
    entry.depth = r.u16();
    if (!r.ok()) throw Error("The picture's data ends too early");
}

}  // namespace

std::vector<IconEntry> ReadIconDirectory(Bytes bytes) {
    ByteReader r(bytes);
    const int reserved = r.u16();
    const int type = r.u16();
    const int count = r.u16();
    if (!r.ok()) throw Error("The picture's data ends too early");
    if (reserved != 0 || (type != 1 && type != 2) || count == 0) throw Error("Not an icon or cursor file");
    const std::int64_t dataStart = kDirectoryHeader + count * kDirectoryEntry;
    std::vector<IconEntry> entries;
    for (int i = 0; i < count; ++i) {
        const std::int64_t at = kDirectoryHeader + i * kDirectoryEntry;
        r.seek(static_cast<std::uint64_t>(at + 8));
        const std::int64_t length = r.u32();
        const std::int64_t offset = r.u32();
        if (!r.ok()) throw Error("The picture's data ends too early");
        if (offset < dataStart || length == 0 || offset + length > static_cast<std::int64_t>(bytes.size()))
            throw Error("The icon's directory does not fit its data");
        IconEntry entry;
        entry.index = i;
        Measure(Slice(bytes, static_cast<std::uint64_t>(offset), static_cast<std::uint64_t>(length)), entry);
        if (entry.width <= 0 || entry.height <= 0 || entry.width > kMaxIconSide || entry.height > kMaxIconSide)
            throw Error("The icon's size is not valid");
        entries.push_back(entry);
    }
    return entries;
}

bool LooksLikeIcon(Bytes bytes) {
    try {
        return !ReadIconDirectory(bytes).empty();
    } catch (const Error&) {
        return false;
    }
}

IconEntry ChooseIconEntry(const std::vector<IconEntry>& entries) {
    if (entries.empty()) throw Error("The icon has no images");
    const auto rank = [](const IconEntry& e) { return std::tuple(e.width * e.height, e.depth, -e.index); };
    return *std::max_element(entries.begin(), entries.end(),
                             [&](const IconEntry& a, const IconEntry& b) { return rank(a) < rank(b); });
}

PicturePtr LoadIconPicture(const QByteArray& bytes) {
    const IconEntry entry = ChooseIconEntry(ReadIconDirectory(BytesOf(bytes)));
    if (entry.width * entry.height * 4 > kMaxDecodedBytes) throw Error("The icon is too large to decode");
    return std::make_shared<ImagePicture>(ReadWholeImage(bytes, "ico", entry.index));
}

}  // namespace platform
