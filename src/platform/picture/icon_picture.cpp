#include "platform/picture/icon_picture.h"

#include "platform/core/error.h"
#include "platform/picture/image_picture.h"
#include "platform/picture/picture_source.h"
#include "platform/picture/png_picture.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <tuple>

namespace platform {
namespace {

constexpr std::int64_t kDirectoryHeader = 6;
constexpr std::int64_t kDirectoryEntry = 16;
constexpr std::int64_t kMaxIconSide = 1 << 24;  // keeps areas far from overflow
// Entries given to the decoder before the icon is called broken: more than
// the sizes and depths any icon holds, few enough that a directory of
// thousands of broken entries fails at once.
constexpr int kMaxDecodeTries = 32;
// A bitmap entry cut short may lack this much, at most, beside what it holds.
constexpr std::uint64_t kMissingBytesPerHeldByte = 16;
constexpr std::uint64_t kFreeMissingBytes = std::uint64_t{16} << 20;

int PngDepth(int bitDepth, int colourType) {
    switch (colourType) {
    case 2: return bitDepth * 3;
    case 4: return bitDepth * 2;
    case 6: return bitDepth * 4;
    default: return bitDepth;  // grey or palette
    }
}

constexpr std::uint64_t kBiRgb = 0;
constexpr std::uint64_t kBiBitfields = 3;

// Measures an entry from its image data: a PNG's IHDR or the DIB's header,
// whose height counts the mask as well.
void Measure(Bytes image, IconEntry& entry) {
    if (StartsWith(image, "\x89PNG\r\n\x1a\n")) {
        ByteReader r(image, 16);
        entry.width = r.u32be();
        entry.height = r.u32be();
        const int bitDepth = r.u8();
        entry.depth = PngDepth(bitDepth, r.u8());
        if (!r.ok()) throw Error("The picture's data ends too early", Cause::CutShort);
        return;
    }
    ByteReader r(image, 4);
    entry.width = r.i32();
    entry.height = r.i32() / 2;
    r.skip(2);
    entry.depth = r.u16();
    if (!r.ok()) throw Error("The picture's data ends too early", Cause::CutShort);
}

// The PNG's length to the end of its IEND chunk, 0 when its chunks run off
// the data, or a length past `limit` once its chunks go that far.
std::uint64_t PngLength(Bytes image, std::uint64_t limit) {
    for (std::uint64_t at = 8; at <= limit;) {
        ByteReader r(image, at);
        const std::uint64_t length = r.u32be();
        const Bytes type = r.bytes(4);
        if (!r.ok()) return 0;
        at += 12 + length;
        if (StartsWith(type, "IEND")) return at;
    }
    return limit + 1;
}

QByteArray AsBytes(Bytes bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())};
}

// Where a DIB's parts lie: its header, colour table, colour rows and mask rows.
struct DibParts {
    std::uint64_t colourRows = 0;  // where its colour rows start
    std::uint64_t colourStride = 0;
    std::uint64_t maskStride = 0;
    std::uint64_t height = 0;  // of the picture, without its mask
    std::uint64_t length() const { return colourRows + (colourStride + maskStride) * height; }
};

std::optional<DibParts> DibPartsOf(Bytes image) {
    ByteReader r(image);
    const std::uint64_t headerSize = r.u32();
    const std::int64_t width = r.i32();
    const std::int64_t height = std::abs(std::int64_t{r.i32()}) / 2;
    r.skip(2);
    const std::uint64_t depth = r.u16();
    const std::uint64_t compression = r.u32();
    r.skip(12);
    const std::uint64_t coloursUsed = r.u32();
    if (!r.ok() || headerSize < 40 || width <= 0 || width > kMaxIconSide || height > kMaxIconSide || depth > 32 ||
        (compression != kBiRgb && compression != kBiBitfields))
        return std::nullopt;
    const std::uint64_t colours = depth <= 8 ? (coloursUsed != 0 ? coloursUsed : std::uint64_t{1} << depth) : 0;
    const std::uint64_t masks = compression == kBiBitfields && headerSize == 40 ? 12 : 0;
    const auto stride = [&](std::uint64_t bits) { return (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4; };
    return DibParts{headerSize + masks + 4 * colours, stride(depth), stride(1), static_cast<std::uint64_t>(height)};
}

std::uint64_t DibLength(Bytes image) {
    const std::optional<DibParts> parts = DibPartsOf(image);
    return parts ? parts->length() : 0;
}

// A DIB entry cut short, made whole: the colour rows it lacks are zero and
// masked out, so they are transparent, and the rows it holds stay, opaque
// where their mask rows are gone too. Rows are stored bottom first, so the
// top is what is missing. Empty when it holds no whole row, or lacks so much
// more than it holds (a bomb) that making it whole would cost far more than
// its bytes.
QByteArray PaddedDib(Bytes image) {
    const std::optional<DibParts> parts = DibPartsOf(image);
    if (!parts || image.size() >= parts->length()) return AsBytes(image);
    if (parts->length() - image.size() > kMissingBytesPerHeldByte * image.size() + kFreeMissingBytes) return {};
    const std::uint64_t rowsHeld = image.size() <= parts->colourRows
                                       ? 0
                                       : std::min(parts->height, (image.size() - parts->colourRows) /
                                                                     std::max<std::uint64_t>(parts->colourStride, 1));
    if (rowsHeld == 0) return {};
    QByteArray whole = AsBytes(image);
    const std::uint64_t maskStart = parts->colourRows + parts->colourStride * parts->height;
    whole.resize(static_cast<qsizetype>(std::max<std::uint64_t>(maskStart, image.size())), '\0');
    for (std::uint64_t row = 0; row < parts->height; ++row) {
        const std::uint64_t at = maskStart + row * parts->maskStride;
        if (at + parts->maskStride <= static_cast<std::uint64_t>(whole.size())) continue;  // the file's own
        const char held = row < rowsHeld ? '\0' : '\xFF';
        whole.resize(static_cast<qsizetype>(at), '\0');
        whole.append(QByteArray(static_cast<qsizetype>(parts->maskStride), held));
    }
    return whole;
}

// Where a directory claims fewer bytes than its image takes (cursors written
// by common tools do), the image is read to its end, or to the file's. A
// length past `limit` is not measured to its end.
std::uint64_t ImageLength(Bytes file, const IconEntry& entry, std::uint64_t limit) {
    const Bytes rest = Slice(file, entry.offset);
    const std::uint64_t needed = StartsWith(rest, "\x89PNG\r\n\x1a\n") ? PngLength(rest, limit) : DibLength(rest);
    return std::max(entry.claimed, std::min<std::uint64_t>(needed, rest.size()));
}

std::optional<IconEntry> ReadEntry(Bytes bytes, int index, std::uint64_t dataStart) {
    ByteReader r(bytes, static_cast<std::uint64_t>(kDirectoryHeader + index * kDirectoryEntry + 8));
    const std::uint64_t claimed = r.u32();
    const std::uint64_t offset = r.u32();
    if (!r.ok() || offset < dataStart || claimed == 0 || offset >= bytes.size()) return std::nullopt;
    IconEntry entry;
    entry.index = index;
    entry.offset = offset;
    entry.claimed = std::min<std::uint64_t>(claimed, bytes.size() - offset);  // a file cut short holds less
    try {
        Measure(Slice(bytes, offset), entry);
    } catch (const Error&) { return std::nullopt; }
    if (entry.width <= 0 || entry.height <= 0 || entry.width > kMaxIconSide || entry.height > kMaxIconSide)
        return std::nullopt;
    return entry;
}

// A file of this one bitmap entry, its length set right, for Qt's reader.
QByteArray SingleEntryIcon(Bytes file, const IconEntry& entry, Bytes data) {
    const Bytes directory =
        Slice(file, static_cast<std::uint64_t>(kDirectoryHeader + entry.index * kDirectoryEntry), 8);
    const QByteArray image = PaddedDib(data);
    if (image.isEmpty()) throw Error("The icon's image ends before its first row");
    QByteArray out = AsBytes(file.first(4));
    out.append("\1\0", 2);
    out += AsBytes(directory);
    for (const auto value :
         {static_cast<std::uint64_t>(image.size()), std::uint64_t{kDirectoryHeader + kDirectoryEntry}})
        for (int i = 0; i < 4; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out + image;
}

// A PNG entry decoded as a PNG file is, within the same bounds and under
// the stop. The entry's bytes are read in place: the decode ends before the
// icon's bytes go.
QImage DecodePngEntry(Bytes png, const std::stop_token& stop) {
    const PictureSource source = PictureSource::FromBytes(
        QByteArray::fromRawData(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size())));
    PictureSource::Reading reading = source.open();
    const PicturePtr picture = LoadPngPicture(source, reading);
    const QSizeF twips = picture->naturalTwips();
    const QImage image = picture->render(
        QSize(static_cast<int>(twips.width()) / kTwipsPerPixel, static_cast<int>(twips.height()) / kTwipsPerPixel),
        stop);
    if (image.isNull()) throw Error("The picture's loading was abandoned");
    return image;
}

QImage DecodeEntry(Bytes file, const IconEntry& entry, const std::stop_token& stop) {
    const Bytes data = Slice(file, entry.offset, ImageLength(file, entry, file.size()));
    if (StartsWith(data, "\x89PNG\r\n\x1a\n")) return DecodePngEntry(data, stop);
    return ReadWholeImage(SingleEntryIcon(file, entry, data), "ico");
}

}  // namespace

bool StartsLikeIcon(Bytes head) {
    ByteReader r(head);
    const int reserved = r.u16();
    const int type = r.u16();
    const int count = r.u16();
    return r.ok() && reserved == 0 && (type == 1 || type == 2) && count != 0;
}

std::vector<IconEntry> ReadIconDirectory(Bytes bytes) {
    if (bytes.size() < kDirectoryHeader) throw Error("The picture's data ends too early", Cause::CutShort);
    if (!StartsLikeIcon(bytes)) throw Error("Not an icon or cursor file");
    const int count = ByteReader(bytes, 4).u16();
    const auto dataStart = static_cast<std::uint64_t>(kDirectoryHeader + count * kDirectoryEntry);
    std::vector<IconEntry> entries;
    for (int i = 0; i < count; ++i)
        if (const std::optional<IconEntry> entry = ReadEntry(bytes, i, dataStart)) entries.push_back(*entry);
    if (entries.empty()) throw Error("The icon's directory does not fit its data");
    return entries;
}

bool LooksLikeIcon(Bytes bytes) {
    try {
        return !ReadIconDirectory(bytes).empty();
    } catch (const Error&) { return false; }
}

std::vector<IconEntry> RankIconEntries(std::vector<IconEntry> entries) {
    const auto rank = [](const IconEntry& e) { return std::tuple(e.width * e.height, e.depth, -e.index); };
    std::sort(entries.begin(), entries.end(),
              [&](const IconEntry& a, const IconEntry& b) { return rank(a) > rank(b); });
    return entries;
}

// Entries are tried from the best down, at most kMaxDecodeTries of them,
// whatever bytes each claims: a corrupt entry claiming most of the file does
// not stop the others being tried.
PicturePtr LoadIconPicture(const QByteArray& bytes, const std::stop_token& stop) {
    const Bytes file = BytesOf(bytes);
    int tries = 0;
    for (const IconEntry& entry : RankIconEntries(ReadIconDirectory(file))) {
        if (entry.width * entry.height * 4 > kMaxDecodedBytes) continue;  // refused before decoding
        if (++tries > kMaxDecodeTries || stop.stop_requested()) break;
        try {
            return std::make_shared<ImagePicture>(DecodeEntry(file, entry, stop));
        } catch (const Error&) {
            continue;  // the next best entry may still decode
        }
    }
    if (stop.stop_requested()) throw Error("The picture's loading was abandoned");
    throw Error("None of the icon's images decodes");
}

}  // namespace platform
