#include "platform/picture/heif_boxes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {
namespace {

// The kinds of image item the decoder knows; an image made of any other it
// cannot take apart, and libheif 1.15 aborts on it.
constexpr std::array<const char*, 5> kImageTypes{"hvc1", "av01", "grid", "iden", "iovl"};

struct Box {
    Bytes type;
    Bytes payload;  // after the size and type (and a full box's version and flags: see Full)
};

// The boxes in a span, in order; a box that does not fit ends the list.
class Boxes {
public:
    explicit Boxes(Bytes bytes) : reader_(bytes) {}

    std::optional<Box> next() {
        if (reader_.remaining() < 8) return std::nullopt;
        std::uint64_t size = reader_.u32be();
        const Bytes type = reader_.bytes(4);
        std::uint64_t header = 8;
        if (size == 1) {
            size = std::uint64_t{reader_.u32be()} << 32 | reader_.u32be();
            header = 16;
        } else if (size == 0) {
            size = header + reader_.remaining();
        }
        if (!reader_.ok() || size < header || size - header > reader_.remaining()) return std::nullopt;
        return Box{type, reader_.bytes(static_cast<std::size_t>(size - header))};
    }
    // Whether the boxes filled the span exactly, with nothing left that is no box.
    bool endedCleanly() const { return reader_.ok() && reader_.remaining() == 0; }

private:
    ByteReader reader_;
};

std::optional<Box> Find(Bytes bytes, const char* type) {
    Boxes boxes(bytes);
    while (const std::optional<Box> box = boxes.next())
        if (StartsWith(box->type, type)) return box;
    return std::nullopt;
}

// Reads an unsigned number of 0, 2, 4 or 8 bytes, big-endian.
std::uint64_t Sized(ByteReader& reader, int bytes) {
    switch (bytes) {
    case 2: return reader.u16be();
    case 4: return reader.u32be();
    case 8: return std::uint64_t{reader.u32be()} << 32 | reader.u32be();
    default: return 0;
    }
}

std::optional<std::uint32_t> PrimaryItem(Bytes meta) {
    const std::optional<Box> pitm = Find(meta, "pitm");
    if (!pitm) return std::nullopt;
    ByteReader reader(pitm->payload);
    const int version = reader.u8();
    reader.skip(3);
    const std::uint32_t item = version == 0 ? reader.u16be() : reader.u32be();
    return reader.ok() ? std::optional(item) : std::nullopt;
}

// The four-letter type of each item the item information box lists; nothing
// when its entries do not read cleanly.
std::optional<std::map<std::uint32_t, std::string>> ItemTypes(Bytes meta) {
    std::map<std::uint32_t, std::string> types;
    const std::optional<Box> iinf = Find(meta, "iinf");
    if (!iinf) return types;
    ByteReader header(iinf->payload);
    const int version = header.u8();
    header.skip(3 + (version == 0 ? 2 : 4));  // flags, entry count
    if (!header.ok()) return std::nullopt;
    Boxes entries(Slice(iinf->payload, header.pos()));
    while (const std::optional<Box> infe = entries.next()) {
        if (!StartsWith(infe->type, "infe")) continue;
        ByteReader reader(infe->payload);
        const int entryVersion = reader.u8();
        reader.skip(3);
        if (entryVersion < 2) continue;
        const std::uint32_t id = entryVersion == 2 ? reader.u16be() : reader.u32be();
        reader.skip(2);  // protection index
        const Bytes type = reader.bytes(4);
        if (!reader.ok()) continue;
        const std::string name(reinterpret_cast<const char*>(type.data()), type.size());
        if (!types.emplace(id, name).second) return std::nullopt;  // one number for two items
    }
    if (!entries.endedCleanly()) return std::nullopt;
    return types;
}

bool IsGrid(Bytes meta, std::uint32_t item) {
    const auto types = ItemTypes(meta);
    if (!types) return false;
    const auto found = types->find(item);
    return found != types->end() && found->second == "grid";
}

// The item's data: its first extent, in the file or in the meta box's idat.
std::optional<Bytes> ItemData(Bytes file, Bytes meta, std::uint32_t item) {
    const std::optional<Box> iloc = Find(meta, "iloc");
    if (!iloc) return std::nullopt;
    ByteReader reader(iloc->payload);
    const int version = reader.u8();
    reader.skip(3);
    const int sizes = reader.u8();
    const int moreSizes = reader.u8();
    const int offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = moreSizes >> 4;
    const int indexSize = version >= 1 ? moreSizes & 15 : 0;
    const std::uint32_t count = version < 2 ? reader.u16be() : reader.u32be();
    for (std::uint32_t i = 0; i < count && reader.ok(); ++i) {
        const std::uint32_t id = version < 2 ? reader.u16be() : reader.u32be();
        const int construction = version >= 1 ? reader.u16be() & 15 : 0;
        reader.skip(2);  // data reference index
        const std::uint64_t base = Sized(reader, baseSize);
        const int extents = reader.u16be();
        std::uint64_t offset = 0, length = 0;
        for (int e = 0; e < extents && reader.ok(); ++e) {
            Sized(reader, indexSize);
            const std::uint64_t extentOffset = Sized(reader, offsetSize);
            const std::uint64_t extentLength = Sized(reader, lengthSize);
            if (e == 0) offset = base + extentOffset, length = extentLength;
        }
        if (!reader.ok() || id != item) continue;
        if (construction == 0) return Slice(file, offset, length);
        const std::optional<Box> idat = Find(meta, "idat");
        if (construction == 1 && idat) return Slice(idat->payload, offset, length);
        return std::nullopt;
    }
    return std::nullopt;
}

// The items that derived images ('dimg' references) are made of; nothing
// when the references do not read cleanly, each filling its box exactly.
std::optional<std::vector<std::uint32_t>> DerivationSources(Bytes meta) {
    std::vector<std::uint32_t> sources;
    const std::optional<Box> iref = Find(meta, "iref");
    if (!iref) return sources;
    const bool wide = ByteReader(iref->payload).u8() != 0;
    Boxes references(Slice(iref->payload, 4));
    while (const std::optional<Box> reference = references.next()) {
        ByteReader reader(reference->payload);
        reader.skip(wide ? 4 : 2);  // the derived item
        const int count = reader.u16be();
        for (int i = 0; i < count; ++i) {
            const std::uint32_t source = wide ? reader.u32be() : reader.u16be();
            if (StartsWith(reference->type, "dimg")) sources.push_back(source);
        }
        if (!reader.ok() || reader.remaining() != 0) return std::nullopt;
    }
    if (!references.endedCleanly()) return std::nullopt;
    return sources;
}

}  // namespace

bool DerivedImagesResolve(Bytes file) {
    Boxes top(file);
    int metaBoxes = 0;
    while (const std::optional<Box> box = top.next()) metaBoxes += StartsWith(box->type, "meta") ? 1 : 0;
    if (metaBoxes > 1) return false;  // which one the decoder reads is its own choice
    const std::optional<Box> metaBox = Find(file, "meta");
    if (!metaBox) return true;
    const Bytes meta = Slice(metaBox->payload, 4);
    const auto types = ItemTypes(meta);
    const auto sources = DerivationSources(meta);
    return types && sources && std::ranges::all_of(*sources, [&](std::uint32_t source) {
               const auto found = types->find(source);
               return found != types->end() &&
                      std::ranges::any_of(kImageTypes, [&](const char* type) { return found->second == type; });
           });
}

std::optional<QSize> PrimaryGridSize(Bytes file) {
    const std::optional<Box> metaBox = Find(file, "meta");
    if (!metaBox) return std::nullopt;
    const Bytes meta = Slice(metaBox->payload, 4);  // after its version and flags
    const std::optional<std::uint32_t> primary = PrimaryItem(meta);
    if (!primary || !IsGrid(meta, *primary)) return std::nullopt;
    const std::optional<Bytes> data = ItemData(file, meta, *primary);
    if (!data) return std::nullopt;
    ByteReader reader(*data);
    reader.skip(1);  // version
    const bool wide = (reader.u8() & 1) != 0;
    reader.skip(2);  // rows and columns, less one each
    const std::uint64_t width = wide ? reader.u32be() : reader.u16be();
    const std::uint64_t height = wide ? reader.u32be() : reader.u16be();
    if (!reader.ok()) return std::nullopt;
    constexpr std::uint64_t kMaxSide = 1 << 30;
    return QSize(static_cast<int>(std::min(width, kMaxSide)), static_cast<int>(std::min(height, kMaxSide)));
}

}  // namespace platform
