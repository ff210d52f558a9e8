#include "platform/picture/heif_picture.h"

#include "platform/core/error.h"
#include "platform/picture/codec_module.h"
#include "platform/picture/heif_boxes.h"
#include "platform/picture/heif_decode.h"
#include "platform/picture/orientation.h"
#include "platform/picture/scaled_picture.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <utility>
#include <vector>

namespace platform {
namespace {

// A phone's 200 MP picture has under a thousand tiles and one thumbnail;
// beyond these a file costs the library seconds to parse before a pixel.
constexpr std::size_t kMaxItems = 5000;
constexpr std::size_t kMaxParts = 4096;
constexpr std::size_t kMaxThumbnails = 32;
// libheif decodes every tile of a grid (or layer of an overlay) for any size
// shown, at about 2 ms each however small: a few dozen cost what a large
// JPEG's preview does, and beyond those each tile must bring the bytes of a
// real one (a phone's tile of 512 x 512 takes 20 to 60 KiB).
constexpr std::size_t kFreeParts = 32;
constexpr std::int64_t kBytesPerPart = 8 << 10;

// More than any codec pads a picture by (HEVC and AV1 code whole blocks of at
// most 128 pixels a side).
constexpr std::int64_t kCodedPadding = 256;

// Coded pixels that the libraries decode in a few milliseconds (libde265
// takes about 50 ms a megapixel on one thread), too few for a process of the
// decoder's own to pay for its start.
constexpr std::int64_t kDecodedHerePixels = 512 * 512;

// The libraries decode a coded image in one call that nothing stops, so the
// decode of all but the smallest runs in a process of its own that the stop
// kills.
class HeifPicture final : public ScaledPicture {
public:
    HeifPicture(PictureSource source, QSize pixels, codecs::Library library, codecs::HeifLimits limits, QSize coded,
                bool decodedHere)
        : ScaledPicture(pixels),
          source_(std::move(source)),
          library_(library),
          limits_(limits),
          coded_(coded),
          decodedHere_(decodedHere) {}

protected:
    QImage decodeFor(QSize target, const std::stop_token& stop) const override {
        if (stop.stop_requested()) return {};
        PictureSource::Reading reading = source_.open();
        const codecs::Job job{library_, target, limits_, coded_, kMaxDecodedBytes + kDecoderThreadBytes};
        codecs::Decoded decoded =
            decodedHere_ ? DecodeShrunkHere(job, reading, stop) : DecodeShrunk(job, reading, stop);
        if (stop.stop_requested()) return {};
        return TaggedImage(std::move(decoded));
    }

private:
    PictureSource source_;
    codecs::Library library_;
    codecs::HeifLimits limits_;
    QSize coded_;
    bool decodedHere_;
};

bool HasBrand(Bytes bytes, std::initializer_list<const char*> brands) {
    const std::uint32_t boxSize = ByteReader(bytes).u32be();
    if (!StartsWith(Slice(bytes, 4), "ftyp") || boxSize < 16 || boxSize > bytes.size()) return false;
    for (std::size_t at = 8; at + 4 <= boxSize; at += at == 8 ? 8 : 4)
        for (const char* brand : brands)
            if (StartsWith(Slice(bytes, at, 4), brand)) return true;
    return false;
}

void CheckParts(const HeifLayout& layout, std::int64_t fileBytes) {
    if (layout.items > kMaxItems || layout.mostParts > kMaxParts || layout.thumbnails > kMaxThumbnails)
        throw Error("The HEIF picture is made of too many parts");
    if (layout.mostParts > std::max(kFreeParts, static_cast<std::size_t>(fileBytes / kBytesPerPart)))
        throw Error("The HEIF picture is made of more parts than its file could hold");
    if (!layout.partsResolve) throw Error("The HEIF picture is made of parts of an unknown kind");
    if (codecs::BytesFor(static_cast<std::uint64_t>(layout.largestPart), 1, 4) > kMaxDecodedBytes)
        throw Error("A part of the HEIF picture is too large to draw");
}

// What libheif holds to decode the whole picture: at least the output
// (RGBA), and an overlay's canvas beside it.
std::int64_t WholeBytes(const codecs::Header& header, const HeifLayout& layout) {
    const QSize output = layout.primaryGrid.value_or(header.coded.isEmpty() ? header.stored : header.coded);
    const auto width = static_cast<std::uint64_t>(output.width()), height = static_cast<std::uint64_t>(output.height());
    return std::max(header.decodeBytes, codecs::BytesFor(width, height, layout.primaryIsOverlay ? 12 : 4));
}

// The most pixels the decode may code: the largest side squared bounds a
// crop of a larger grid too.
std::int64_t CodedPixels(std::int64_t codedSide, const HeifLayout& layout) {
    const auto side = static_cast<std::uint64_t>(codedSide);
    return std::max(codecs::BytesFor(side, side, 1),
                    codecs::BytesFor(layout.mostParts, static_cast<std::uint64_t>(layout.largestPart), 1));
}

}  // namespace

// The ftyp box: its major brand, a minor version, then compatible brands.
bool LooksLikeHeif(Bytes bytes) {
    return HasBrand(bytes,
                    {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs", "mif1", "msf1", "avif", "avis"});
}

PicturePtr LoadHeifPicture(const PictureSource& source, PictureSource::Reading& reading, const std::stop_token& stop) {
    QByteArray head(256, Qt::Uninitialized);
    head.resize(static_cast<qsizetype>(reading.read(0, head.data(), head.size())));
    const codecs::Library library =
        HasBrand(BytesOf(head), {"avif", "avis"}) ? codecs::Library::Avif : codecs::Library::Heif;
    const HeifLayout layout = ReadHeifLayout(reading);
    CheckParts(layout, reading.size());
    const codecs::HeifLimits limits{
        static_cast<int>(std::min<std::int64_t>(layout.longestSide + kCodedPadding, INT_MAX)), true, kMaxDecodedBytes};
    const codecs::Table& codecs = Codecs();
    const codecs::Input input = InputOf(reading, stop);
    const codecs::Header header =
        Checked(library == codecs::Library::Avif ? codecs.avifHeader(input) : codecs.heifHeader(input, limits.maxSide));
    if (stop.stop_requested()) throw Error("The picture's loading was abandoned");
    // A crop box cuts the coded picture (the grid's or the overlay's canvas)
    // and never enlarges it.
    const std::int64_t codedSide =
        std::max<std::int64_t>({header.coded.width(), header.coded.height(), layout.longestSide});
    if (header.stored.isEmpty() || std::max(header.stored.width(), header.stored.height()) > codedSide)
        throw Error("The HEIF picture's size is not valid");
    const bool decodedHere = CodedPixels(codedSide, layout) <= kDecodedHerePixels;
    if (library == codecs::Library::Avif) {
        if (header.decodeBytes > kMaxDecodedBytes) throw Error("The picture is too large to draw at this size");
        return Upright(std::make_shared<HeifPicture>(source, header.stored, library, limits, header.coded, decodedHere),
                       FromExifOrientation(header.orientation));
    }
    codecs::HeifLimits heif = limits;
    heif.wholeFits = WholeBytes(header, layout) <= kMaxDecodedBytes;
    if (!heif.wholeFits && layout.thumbnails == 0) throw Error("The picture is too large to draw at this size");
    return std::make_shared<HeifPicture>(source, header.stored, library, heif, header.coded, decodedHere);
}

}  // namespace platform
