#include "platform/picture/icon_picture.h"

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
void Measure(ByteView image, IconEntry& entry) {
    if (image.startsWith("\x89PNG\r\n\x1a\n", 8)) {
        entry.width = image.u32be(16);
        entry.height = image.u32be(20);
        entry.depth = PngDepth(image.u8(24), image.u8(25));
        return;
    }
    entry.width = image.i32(4);
    entry.height = image.i32(8) / 2;
    entry.depth = image.u16(14);
}

}  // namespace

std::vector<IconEntry> ReadIconDirectory(ByteView bytes) {
    const int type = bytes.u16(2);
    const int count = bytes.u16(4);
    if (bytes.u16(0) != 0 || (type != 1 && type != 2) || count == 0) throw Error("Not an icon or cursor file");
    const std::int64_t dataStart = kDirectoryHeader + count * kDirectoryEntry;
    std::vector<IconEntry> entries;
    for (int i = 0; i < count; ++i) {
        const std::int64_t at = kDirectoryHeader + i * kDirectoryEntry;
        const std::int64_t length = bytes.u32(at + 8);
        const std::int64_t offset = bytes.u32(at + 12);
        if (offset < dataStart || length == 0 || !bytes.has(offset, length))
            throw Error("The icon's directory does not fit its data");
        IconEntry entry;
        entry.index = i;
        Measure(bytes.mid(offset, length), entry);
        if (entry.width <= 0 || entry.height <= 0 || entry.width > kMaxIconSide || entry.height > kMaxIconSide)
            throw Error("The icon's size is not valid");
        entries.push_back(entry);
    }
    return entries;
}

bool LooksLikeIcon(ByteView bytes) {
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
    const IconEntry entry = ChooseIconEntry(ReadIconDirectory(ByteView(bytes)));
    if (entry.width * entry.height * 4 > kMaxDecodedBytes) throw Error("The icon is too large to decode");
    return std::make_shared<ImagePicture>(ReadWholeImage(bytes, "ico", entry.index));
}

}  // namespace platform
