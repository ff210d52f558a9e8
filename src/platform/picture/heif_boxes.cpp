#include "platform/picture/heif_boxes.h"

#include "platform/bytes/byte_reader.h"
#include "platform/core/error.h"

#include <QByteArray>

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

// A box's type, its whole size and the length of its header, read from its
// first bytes; `available` is how much there is from the box's start. A size
// of 0 runs to the end; nothing when the box does not fit.
struct BoxHeader {
    Bytes type;
    std::uint64_t size = 0;
    std::uint64_t length = 8;
};

std::optional<BoxHeader> ReadBoxHeader(ByteReader& reader, std::uint64_t available) {
    BoxHeader header;
    header.size = reader.u32be();
    header.type = reader.bytes(4);
    if (header.size == 1) {
        header.size = std::uint64_t{reader.u32be()} << 32 | reader.u32be();
        header.length = 16;
    } else if (header.size == 0) {
        header.size = available;
    }
    if (!reader.ok() || header.size < header.length || header.size > available) return std::nullopt;
    return header;
}

// The boxes in a span, in order; a box that does not fit ends the list.
class Boxes {
public:
    explicit Boxes(Bytes bytes) : reader_(bytes) {}

    std::optional<Box> next() {
        if (reader_.remaining() < 8) return std::nullopt;
        const std::optional<BoxHeader> header = ReadBoxHeader(reader_, reader_.remaining());
        if (!header) return std::nullopt;
        return Box{header->type, reader_.bytes(static_cast<std::size_t>(header->size - header->length))};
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

std::optional<std::string> TypeOf(const std::map<std::uint32_t, std::string>& types, std::uint32_t item) {
    const auto found = types.find(item);
    return found == types.end() ? std::nullopt : std::optional(found->second);
}

// Where an item's data lies: its first extent, in the file or in the meta
// box's idat.
struct Extent {
    bool inIdat = false;
    std::uint64_t offset = 0, length = 0;
};

std::optional<Extent> ItemExtent(Bytes meta, std::uint32_t item) {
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
        Extent extent;
        for (int e = 0; e < extents && reader.ok(); ++e) {
            Sized(reader, indexSize);
            const std::uint64_t extentOffset = Sized(reader, offsetSize);
            const std::uint64_t extentLength = Sized(reader, lengthSize);
            if (e == 0) extent = {construction == 1, base + extentOffset, extentLength};
        }
        if (!reader.ok() || id != item) continue;
        if (construction > 1) return std::nullopt;
        return extent;
    }
    return std::nullopt;
}

// The item references: the items that derived images ('dimg') are made
// of, how many one of them has at most, and how many thumbnails ('thmb')
// there are; nothing when the references do not read cleanly, each filling
// its box exactly.
struct References {
    std::vector<std::uint32_t> sources;
    std::size_t mostParts = 0;
    std::size_t thumbnails = 0;
};

std::optional<References> ReadReferences(Bytes meta) {
    References references;
    const std::optional<Box> iref = Find(meta, "iref");
    if (!iref) return references;
    const bool wide = ByteReader(iref->payload).u8() != 0;
    Boxes boxes(Slice(iref->payload, 4));
    while (const std::optional<Box> reference = boxes.next()) {
        ByteReader reader(reference->payload);
        reader.skip(wide ? 4 : 2);  // the referring item
        const std::size_t count = reader.u16be();
        const bool derived = StartsWith(reference->type, "dimg");
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t source = wide ? reader.u32be() : reader.u16be();
            if (derived) references.sources.push_back(source);
        }
        if (!reader.ok() || reader.remaining() != 0) return std::nullopt;
        if (derived) references.mostParts = std::max(references.mostParts, count);
        if (StartsWith(reference->type, "thmb")) ++references.thumbnails;
    }
    if (!boxes.endedCleanly()) return std::nullopt;
    return references;
}

// Each item's stated size: the image spatial extent ('ispe') among the
// properties its ipma entry associates with it.
std::map<std::uint32_t, QSize> StatedSizes(Bytes meta) {
    std::map<std::uint32_t, QSize> sizes;
    const std::optional<Box> iprp = Find(meta, "iprp");
    const std::optional<Box> ipco = iprp ? Find(iprp->payload, "ipco") : std::nullopt;
    const std::optional<Box> ipma = iprp ? Find(iprp->payload, "ipma") : std::nullopt;
    if (!ipco || !ipma) return sizes;
    std::vector<std::optional<QSize>> extents;  // by property index, from 1
    Boxes properties(ipco->payload);
    while (const std::optional<Box> property = properties.next()) {
        std::optional<QSize> extent;
        if (StartsWith(property->type, "ispe")) {
            ByteReader reader(property->payload);
            reader.skip(4);  // version and flags
            const std::uint64_t width = reader.u32be(), height = reader.u32be();
            constexpr std::uint64_t kMaxSide = 1 << 30;
            if (reader.ok())
                extent =
                    QSize(static_cast<int>(std::min(width, kMaxSide)), static_cast<int>(std::min(height, kMaxSide)));
        }
        extents.push_back(extent);
    }
    ByteReader reader(ipma->payload);
    const int version = reader.u8();
    reader.skip(2);  // flags but their lowest byte
    const bool wideIndices = (reader.u8() & 1) != 0;
    const std::uint32_t entries = reader.u32be();
    for (std::uint32_t entry = 0; entry < entries && reader.ok(); ++entry) {
        const std::uint32_t item = version < 1 ? reader.u16be() : reader.u32be();
        const int associations = reader.u8();
        for (int a = 0; a < associations && reader.ok(); ++a) {
            const std::size_t index = wideIndices ? (reader.u16be() & 0x7fff) : (reader.u8() & 0x7f);
            if (index >= 1 && index <= extents.size() && extents[index - 1]) sizes[item] = *extents[index - 1];
        }
    }
    return sizes;
}

// A grid's output size, from its data (in the meta box or in the file).
std::optional<QSize> GridSize(PictureSource::Reading& reading, Bytes meta, std::uint32_t item) {
    const std::optional<Extent> extent = ItemExtent(meta, item);
    if (!extent) return std::nullopt;
    constexpr std::uint64_t kGridBytes = 12;  // version, flags, rows, columns, two sides of 32 bits
    QByteArray data(kGridBytes, '\0');
    const std::uint64_t length = std::min(extent->length, kGridBytes);
    if (extent->inIdat) {
        const std::optional<Box> idat = Find(meta, "idat");
        if (!idat) return std::nullopt;
        const Bytes inIdat = Slice(idat->payload, extent->offset, length);
        data = QByteArray(reinterpret_cast<const char*>(inIdat.data()), static_cast<qsizetype>(inIdat.size()));
    } else {
        if (extent->offset > static_cast<std::uint64_t>(reading.size())) return std::nullopt;
        data.resize(static_cast<qsizetype>(
            reading.read(static_cast<std::int64_t>(extent->offset), data.data(), static_cast<std::int64_t>(length))));
    }
    ByteReader reader(BytesOf(data));
    reader.skip(1);  // version
    const bool wide = (reader.u8() & 1) != 0;
    reader.skip(2);  // rows and columns, less one each
    const std::uint64_t width = wide ? reader.u32be() : reader.u16be();
    const std::uint64_t height = wide ? reader.u32be() : reader.u16be();
    if (!reader.ok()) return std::nullopt;
    constexpr std::uint64_t kMaxSide = 1 << 30;
    return QSize(static_cast<int>(std::min(width, kMaxSide)), static_cast<int>(std::min(height, kMaxSide)));
}

struct TopLevel {
    QByteArray meta;  // its payload, after its version and flags
    int metaBoxes = 0;
};

// The top-level boxes are few in any real file (ftyp, meta, mdat); the meta
// box holds the items' descriptions, under a megabyte for thousands of tiles.
constexpr int kMaxTopLevelBoxes = 1000;
constexpr std::int64_t kMaxMetaBytes = std::int64_t{16} << 20;

TopLevel ReadTopLevel(PictureSource::Reading& reading) {
    TopLevel top;
    std::int64_t at = 0;
    for (int boxes = 0; at + 8 <= reading.size(); ++boxes) {
        if (boxes == kMaxTopLevelBoxes) throw Error("The HEIF picture's file is made of too many boxes");
        unsigned char header[16];
        const std::int64_t got = reading.read(at, header, sizeof header);
        ByteReader reader(Bytes(header, static_cast<std::size_t>(got)));
        const std::optional<BoxHeader> box = ReadBoxHeader(reader, static_cast<std::uint64_t>(reading.size() - at));
        if (!box) break;
        const auto length = static_cast<std::int64_t>(box->size);
        const auto headerSize = static_cast<std::int64_t>(box->length);
        if (StartsWith(box->type, "meta") && ++top.metaBoxes == 1) {
            if (length > kMaxMetaBytes) throw Error("The HEIF picture describes too many items");
            top.meta.resize(static_cast<qsizetype>(length - headerSize - 4));
            if (reading.read(at + headerSize + 4, top.meta.data(), top.meta.size()) != top.meta.size())
                throw Error("The HEIF picture file cannot be read");
        }
        at += length;
    }
    return top;
}

}  // namespace

HeifLayout ReadHeifLayout(PictureSource::Reading& reading) {
    const TopLevel top = ReadTopLevel(reading);
    HeifLayout layout;
    const Bytes meta = BytesOf(top.meta);
    const auto types = ItemTypes(meta);
    const auto references = ReadReferences(meta);
    layout.items = types ? types->size() : 0;
    layout.thumbnails = references ? references->thumbnails : 0;
    layout.mostParts = references ? references->mostParts : 0;
    layout.partsResolve =
        top.metaBoxes <= 1 && types && references &&
        std::ranges::all_of(references->sources, [&](std::uint32_t source) {
            const std::optional<std::string> type = TypeOf(*types, source);
            return type && std::ranges::any_of(kImageTypes, [&](const char* known) { return *type == known; });
        });
    const std::optional<std::uint32_t> primary = PrimaryItem(meta);
    for (const auto& [item, size] : StatedSizes(meta)) {
        layout.longestSide = std::max<std::int64_t>({layout.longestSide, size.width(), size.height()});
        if (item != primary)
            layout.largestPart = std::max(layout.largestPart, std::int64_t{size.width()} * size.height());
    }
    const std::optional<std::string> type = primary && types ? TypeOf(*types, *primary) : std::nullopt;
    if (type == "grid") layout.primaryGrid = GridSize(reading, meta, *primary);
    layout.primaryIsOverlay = type == "iovl";
    if (layout.primaryGrid)
        layout.longestSide =
            std::max<std::int64_t>({layout.longestSide, layout.primaryGrid->width(), layout.primaryGrid->height()});
    return layout;
}

}  // namespace platform
