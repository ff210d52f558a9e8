#include "platform/picture/bitmap_picture.h"

#include "platform/core/error.h"
#include "platform/dib/dib_decode.h"
#include "platform/picture/row_shrinker.h"
#include "platform/picture/scaled_picture.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace platform {
namespace {

constexpr std::int64_t kHeadBytes = 64 * 1024;
constexpr std::int64_t kMaxHeadBytes = std::int64_t{1} << 30;
constexpr std::int64_t kMaxStride = std::int64_t{64} << 20;  // one row read at a time
constexpr std::int64_t kBandBytes = std::int64_t{4} << 20;
// A file cut short may lack this much of its pixels, at most, beside what it holds.
constexpr std::int64_t kMissingBytesPerPresentByte = 16;
constexpr std::int64_t kFreeMissingBytes = std::int64_t{16} << 20;

QSize PixelSize(const DibLayout& layout) {
    constexpr std::int64_t kMaxSide = std::numeric_limits<int>::max();
    if (layout.width > kMaxSide || layout.height > kMaxSide) throw Error("The bitmap's size is not valid");
    if (layout.encoding == DibEncoding::Plain && layout.stride() > kMaxStride)
        throw Error("The bitmap is too wide to read");
    return {static_cast<int>(layout.width), static_cast<int>(layout.height)};
}

// The bytes of a row's pixels, without the padding to its stride.
std::int64_t RowBytes(const DibLayout& layout) { return (layout.width * layout.bitCount + 7) / 8; }

// Whether the pixels of the row at this offset are all in a file of this size.
bool RowPresent(const DibLayout& layout, std::int64_t rowOffset, std::int64_t fileSize) {
    return fileSize - rowOffset >= RowBytes(layout);
}

// A file that ends before its picture does shows the rows it holds, the rest
// transparent; one that holds not even its first row has no picture. Rows
// past the end cost their pixels to show, so one that holds only a sliver of
// its picture is refused as a bomb. RLE streams end where they say.
void CheckPixelsPresent(const DibLayout& layout, std::int64_t fileSize) {
    if (layout.encoding != DibEncoding::Plain) return;
    if (!RowPresent(layout, layout.pixelOffset, fileSize))
        throw Error("The bitmap's file ends before its picture does", Cause::CutShort);
    const std::int64_t present = fileSize - layout.pixelOffset;
    const std::int64_t missing = layout.stride() * layout.height - present;
    if (missing > kMissingBytesPerPresentByte * present + kFreeMissingBytes)
        throw Error("The bitmap's file holds far too little of its picture", Cause::CutShort);
}

QByteArray ReadAt(PictureSource::Reading& reading, std::int64_t offset, std::int64_t length) {
    QByteArray bytes(static_cast<qsizetype>(length), Qt::Uninitialized);
    bytes.resize(static_cast<qsizetype>(reading.read(offset, bytes.data(), length)));
    return bytes;
}

// The headers, the masks and the palette, and at least the first byte of
// the pixels a file header points to.
QByteArray ReadHead(PictureSource::Reading& reading, bool hasFileHeader) {
    QByteArray head = ReadAt(reading, 0, kHeadBytes);
    if (!hasFileHeader || head.size() < 14) return head;
    const std::int64_t declared = ByteReader(BytesOf(head), 10).u32();
    if (declared < head.size()) return head;
    return ReadAt(reading, 0, std::min({declared + 1, reading.size(), kMaxHeadBytes}));
}

// Source row of the index-th of `count` rows sampled at their cells' centres.
std::int64_t SampledRow(const DibLayout& layout, int index, int count) {
    const std::int64_t y = (2 * std::int64_t{index} + 1) * layout.height / (2 * std::int64_t{count});
    return layout.topDown ? y : layout.height - 1 - y;
}

class BitmapPicture final : public ScaledPicture {
public:
    BitmapPicture(PictureSource source, const DibLayout& layout)
        : ScaledPicture(PixelSize(layout)), source_(std::move(source)), layout_(layout) {}

protected:
    QImage decodeFor(QSize target, const std::stop_token& stop) const override {
        PictureSource::Reading reading = source_.open();
        if (layout_.encoding != DibEncoding::Plain) {
            const QByteArray stream = ReadAt(reading, layout_.pixelOffset, reading.size() - layout_.pixelOffset);
            return DecodeDib(layout_, BytesOf(stream), SamplingSize(naturalPixels(), target), DibAlpha::FromHeader,
                             stop);
        }
        // Every pixel is read and averaged into the one it is shown in, so a
        // thin line or fine text stays visible however far it is shrunk.
        return decodeRows(reading, naturalPixels(), target, stop);
    }

private:
    // Reads the sampled rows band by band, decodes each band and shrinks
    // its rows into the result: memory follows the output, not the file.
    QImage decodeRows(PictureSource::Reading& reading, QSize sampled, QSize target, const std::stop_token& stop) const {
        const std::int64_t stride = layout_.stride();
        const int bandRows = static_cast<int>(std::clamp<std::int64_t>(kBandBytes / stride, 1, sampled.height()));
        const bool cut = !RowPresent(layout_, layout_.pixelOffset + (layout_.height - 1) * stride, reading.size());
        const bool alpha = layout_.masks[3] != 0 || cut;
        RowShrinker shrinker(sampled, target, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        const std::vector<QRgb> missing(static_cast<std::size_t>(sampled.width()), qRgba(0, 0, 0, 0));
        std::vector<bool> present(static_cast<std::size_t>(bandRows));
        DibLayout band = layout_;
        band.topDown = true;
        band.pixelOffset = 0;
        QByteArray rows(static_cast<qsizetype>(bandRows * stride), Qt::Uninitialized);
        for (int first = 0; first < sampled.height(); first += bandRows) {
            if (stop.stop_requested()) return {};
            band.height = std::min(bandRows, sampled.height() - first);
            for (int i = 0; i < band.height; ++i) {
                const std::int64_t at = layout_.pixelOffset + SampledRow(layout_, first + i, sampled.height()) * stride;
                char* into = rows.data() + i * stride;
                std::fill(into + reading.read(at, into, stride), into + stride, 0);  // the last row's missing padding
                present[static_cast<std::size_t>(i)] = RowPresent(layout_, at, reading.size());
            }
            QImage decoded = DecodeDib(band, Slice(BytesOf(rows), 0, static_cast<std::uint64_t>(band.height * stride)),
                                       QSize(sampled.width(), static_cast<int>(band.height)));
            if (alpha) decoded = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < decoded.height(); ++y)
                shrinker.addRow(present[static_cast<std::size_t>(y)]
                                    ? reinterpret_cast<const QRgb*>(decoded.constScanLine(y))
                                    : missing.data());
        }
        return shrinker.result();
    }

    PictureSource source_;
    DibLayout layout_;
};

}  // namespace

PicturePtr LoadBitmapPicture(const PictureSource& source, PictureSource::Reading& reading, bool hasFileHeader) {
    const QByteArray head = ReadHead(reading, hasFileHeader);
    const Bytes view = BytesOf(head);
    const DibLayout layout = hasFileHeader ? ParseBitmapFile(view) : ParseHeaderlessDib(view);
    CheckPixelsPresent(layout, reading.size());
    return std::make_shared<BitmapPicture>(source, layout);
}

}  // namespace platform
