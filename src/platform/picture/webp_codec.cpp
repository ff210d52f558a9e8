#include "platform/core/error.h"
#include "platform/picture/colour_tags.h"
#include "platform/picture/format_parts.h"
#include "platform/picture/orientation.h"
#include "platform/picture/pixel_budget.h"
#include "platform/picture_type/picture.h"

#include <QRect>

#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace platform::formats {
namespace {

// The frame's data reaches the decoder in slices, and a stop is seen between
// two of them. What a byte costs to decode varies a hundredfold with the
// coding, so a frame is cut into a number of slices rather than a size; a
// slice of a 24 MP photo decodes in a millisecond or two. They come through
// the reader's buffer of 64 KiB.
constexpr std::int64_t kSlicesPerFrame = 64;
constexpr std::int64_t kSmallestSlice = 16 * 1024;
constexpr std::int64_t kLargestSlice = 64 * 1024;
constexpr std::int64_t kChunkHeaderBytes = 8;
// Enough of a frame's coded data for its size and coding (VP8 needs 10
// bytes, VP8L 5).
constexpr std::int64_t kCodingHeaderBytes = 32;
// The orientation lies in the first directory, near the start of the block.
constexpr std::int64_t kMaxExifBytes = std::int64_t{1} << 20;
constexpr std::int64_t kMaxProfileBytes = std::int64_t{64} << 20;
// Chunks looked at in one stretch of the file: a flood of empty ones costs a
// few milliseconds at most.
constexpr int kMaxChunks = 1 << 16;
// libwebp refuses a canvas of 2^32 pixels or more.
constexpr std::int64_t kMaxCanvasPixels = std::int64_t{1} << 32;

// The extended header's flags.
constexpr unsigned kAnimationFlag = 0x02;
constexpr unsigned kExifFlag = 0x08;
constexpr unsigned kIccFlag = 0x20;

constexpr char kBadHeader[] = "The picture's header does not decode";

// Qt's 32-bit formats are words, so their byte order is the machine's.
constexpr WEBP_CSP_MODE kPremultipliedMode = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_bgrA : MODE_Argb;
constexpr WEBP_CSP_MODE kOpaqueMode = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_BGRA : MODE_ARGB;

std::uint32_t LittleEndian(const QByteArray& bytes, int at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A RIFF chunk: its type, its header's place and its payload's stated size.
struct Chunk {
    QByteArray type;
    std::int64_t start = 0;
    std::int64_t size = 0;

    std::int64_t payload() const { return start + kChunkHeaderBytes; }
    std::int64_t payloadEnd() const { return payload() + size; }
};

// The chunks of one stretch of the file (the RIFF's, or an animation
// frame's), one after another, each known from its header alone. A chunk
// stating more than the stretch holds is its last.
class Chunks {
public:
    Chunks(const Reading& reading, std::int64_t from, std::int64_t end) : reading_(reading), next_(from), end_(end) {}

    std::optional<Chunk> next() {
        if (++visited_ > kMaxChunks) return {};
        const QByteArray header = read(next_, kChunkHeaderBytes);
        if (header.size() < kChunkHeaderBytes) return {};
        Chunk chunk{header.left(4), next_, LittleEndian(header, 4, 4)};
        next_ = chunk.payloadEnd() + (chunk.size & 1);  // payloads are padded to an even size
        return chunk;
    }
    // Up to `length` bytes from `offset` on, fewer where the stretch ends.
    QByteArray read(std::int64_t offset, std::int64_t length) {
        QByteArray bytes(static_cast<qsizetype>(std::clamp<std::int64_t>(end_ - offset, 0, length)), Qt::Uninitialized);
        if (!bytes.isEmpty()) bytes.resize(static_cast<qsizetype>(reading_.read(offset, bytes.data(), bytes.size())));
        return bytes;
    }
    QByteArray payload(const Chunk& chunk, std::int64_t most) {
        return read(chunk.payload(), std::min(chunk.size, most));
    }
    std::int64_t end() const { return end_; }
    const Reading& reading() const { return reading_; }

private:
    const Reading& reading_;
    std::int64_t next_;
    std::int64_t end_;
    int visited_ = 0;
};

// libwebp reads a lossy frame as it comes and lets go of the data it has
// decoded; it keeps a lossless frame's data, and all of a frame with alpha,
// until the frame is done.
bool DataKeptWhole(const WebpLayout& layout) { return layout.lossless || layout.alpha; }
std::int64_t Slice(const WebpLayout& layout) {
    return std::clamp(layout.size / kSlicesPerFrame, kSmallestSlice, kLargestSlice);
}

// A frame's chunks: its alpha, if any, and the VP8 or VP8L data after it.
struct FrameChunks {
    std::optional<Chunk> alpha;
    std::optional<Chunk> coded;

    // True once the chunk taken is the coded data, the frame's last.
    bool take(const Chunk& chunk) {
        if (chunk.type == "ALPH" && !alpha) alpha = chunk;
        if (chunk.type == "VP8 " || chunk.type == "VP8L") coded = chunk;
        return coded.has_value();
    }
};

// The frame's size and coding, from the first bytes of its coded data.
void ReadFrame(Chunks& chunks, const FrameChunks& found, QPoint at, WebpLayout& layout) {
    const Chunk& coded = *found.coded;
    const QByteArray head = chunks.read(coded.start, kChunkHeaderBytes + kCodingHeaderBytes);
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(reinterpret_cast<const uint8_t*>(head.constData()), static_cast<size_t>(head.size()),
                        &features) != VP8_STATUS_OK)
        throw Error(kBadHeader);
    layout.frame = QRect(at, QSize(features.width, features.height));
    layout.lossless = features.format == 2;
    const bool alphaChunk = found.alpha && !layout.lossless;  // a lossless frame carries its own
    layout.alpha = alphaChunk || features.has_alpha != 0;
    layout.offset = alphaChunk ? found.alpha->start : coded.start;
    layout.size = std::min(coded.payloadEnd(), chunks.end()) - layout.offset;
}

// An animation's frame: its place on the canvas, then its chunks.
void ReadAnimationFrame(Chunks& chunks, const Chunk& anmf, WebpLayout& layout) {
    const QByteArray place = chunks.payload(anmf, 16);
    if (place.size() < 16) throw Error(kBadHeader);
    Chunks inside(chunks.reading(), anmf.payload() + 16, std::min(anmf.payloadEnd(), chunks.end()));
    FrameChunks frame;
    for (std::optional<Chunk> chunk = inside.next(); chunk && !frame.take(*chunk); chunk = inside.next()) {}
    if (!frame.coded) throw Error(kBadHeader);
    const QPoint at(2 * static_cast<int>(LittleEndian(place, 0, 3)), 2 * static_cast<int>(LittleEndian(place, 3, 3)));
    ReadFrame(inside, frame, at, layout);
}

Orientation ExifChunkOrientation(Chunks& chunks, const Chunk& chunk) {
    const QByteArray exif = chunks.payload(chunk, kMaxExifBytes);
    // Some writers keep the JPEG segment's "Exif\0\0" in front of the block.
    const QByteArray jpegMark("Exif\0\0", 6);
    return ExifOrientation(BytesOf(exif.startsWith(jpegMark) ? exif.mid(jpegMark.size()) : exif));
}

// An extended file: its header, then the profile, the first frame (a still
// picture's chunks, or an animation's first frame) and the EXIF, which comes
// after the frames: they are passed over by their headers only when the
// header says there is one.
void ReadExtended(Chunks& chunks, const Chunk& header, WebpLayout& layout) {
    const QByteArray vp8x = chunks.payload(header, 10);
    if (vp8x.size() < 10) throw Error(kBadHeader);
    const auto flags = static_cast<unsigned char>(vp8x[0]);
    layout.canvas =
        QSize(1 + static_cast<int>(LittleEndian(vp8x, 4, 3)), 1 + static_cast<int>(LittleEndian(vp8x, 7, 3)));
    if (std::int64_t{layout.canvas.width()} * layout.canvas.height() >= kMaxCanvasPixels) throw Error(kBadHeader);
    layout.animated = (flags & kAnimationFlag) != 0;
    FrameChunks still;
    bool found = false;
    for (std::optional<Chunk> chunk = chunks.next(); chunk; chunk = chunks.next()) {
        if (chunk->type == "ICCP") {
            if ((flags & kIccFlag) != 0 && layout.iccProfile.isEmpty() && chunk->size <= kMaxProfileBytes)
                layout.iccProfile = chunks.payload(*chunk, chunk->size);
        } else if (chunk->type == "EXIF") {
            layout.orientation = ExifChunkOrientation(chunks, *chunk);
            break;
        } else if (!found && layout.animated && chunk->type == "ANMF") {
            ReadAnimationFrame(chunks, *chunk, layout);
            found = true;
        } else if (!found && !layout.animated && still.take(*chunk)) {
            ReadFrame(chunks, still, QPoint(), layout);
            found = true;
        }
        if (found && (flags & kExifFlag) == 0) break;
    }
    const QRect canvas(QPoint(), layout.canvas);
    if (!found || !(layout.animated ? canvas.contains(layout.frame) : layout.frame == canvas)) throw Error(kBadHeader);
}

WebpLayout ReadLayout(const Reading& reading) {
    Chunks file(reading, 0, reading.size());
    const QByteArray riff = file.read(0, 12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8) != "WEBP") throw Error(kBadHeader);
    Chunks chunks(reading, 12, std::min<std::int64_t>(kChunkHeaderBytes + LittleEndian(riff, 4, 4), reading.size()));
    const std::optional<Chunk> first = chunks.next();
    if (!first) throw Error(kBadHeader);
    WebpLayout layout;
    FrameChunks simple;
    if (simple.take(*first)) {  // a simple file: the frame alone
        ReadFrame(chunks, simple, QPoint(), layout);
        layout.canvas = layout.frame.size();
    } else if (first->type == "VP8X") {
        ReadExtended(chunks, *first, layout);
    } else {
        throw Error(kBadHeader);
    }
    return layout;
}

// libwebp holds a lossless frame, and the alpha plane of a lossy one, whole
// while it decodes, whatever the size asked, beside the frame's data that it
// keeps. A lossy frame without alpha decodes in a band of rows; its data
// counts too, as one coded in several partitions is kept whole.
void CheckHeldBytes(const WebpLayout& layout) {
    const std::int64_t pixels = DataKeptWhole(layout) ? std::int64_t{layout.frame.width()} * layout.frame.height() : 0;
    if (4 * pixels + layout.size > kMaxDecodedBytes)
        throw TooLargeError(layout.frame.width(), layout.frame.height(), kMaxDecodedBytes);
}

struct DecoderDeleter {
    void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};

int ScaledEdge(int edge, int from, int to) { return static_cast<int>(std::lround(double{1} * edge * to / from)); }

// The frame's place on the canvas drawn at `drawn` pixels: at least a pixel.
QRect ScaledPlace(QRect frame, QSize canvas, QSize drawn) {
    const int left = std::min(ScaledEdge(frame.x(), canvas.width(), drawn.width()), drawn.width() - 1);
    const int top = std::min(ScaledEdge(frame.y(), canvas.height(), drawn.height()), drawn.height() - 1);
    const int right = std::max(ScaledEdge(frame.x() + frame.width(), canvas.width(), drawn.width()), left + 1);
    const int bottom = std::max(ScaledEdge(frame.y() + frame.height(), canvas.height(), drawn.height()), top + 1);
    return QRect(left, top, right - left, bottom - top);
}

// The rows of `place` from `rows` on made clear, the image given alpha if it had none.
void ClearBelow(QImage& image, QRect place, int rows) {
    if (!image.hasAlphaChannel()) image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = place.y() + rows; y <= place.bottom(); ++y)
        std::memset(image.scanLine(y) + place.x() * 4, 0, static_cast<std::size_t>(place.width()) * 4);
}

// The rows of `place` that slices of the frame's data gave once decoded, or
// once the data ended, broke or the stop was requested. Data kept whole is
// read once into `data`, where the decoder reads it; other data passes
// through a slice of it.
int Feed(WebPIDecoder* decoder, const Reading& reading, const WebpLayout& layout, std::vector<uint8_t>& data,
         const std::stop_token& stop) {
    const bool whole = DataKeptWhole(layout);
    for (std::int64_t done = 0; done < layout.size && !stop.stop_requested();) {
        uint8_t* const into = whole ? data.data() + done : data.data();
        const std::int64_t got = reading.read(layout.offset + done, into, std::min(Slice(layout), layout.size - done));
        if (got <= 0) break;
        done += got;
        const VP8StatusCode status = whole ? WebPIUpdate(decoder, data.data(), static_cast<size_t>(done))
                                           : WebPIAppend(decoder, into, static_cast<size_t>(got));
        if (status != VP8_STATUS_SUSPENDED) break;
    }
    int rows = 0;
    if (WebPIDecGetRGB(decoder, &rows, nullptr, nullptr, nullptr) == nullptr) return 0;
    return rows;
}

// The rows of `place` the frame's data gave.
int DecodeInto(QImage& image, QRect place, const Reading& reading, const WebpLayout& layout,
               const std::stop_token& stop) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return 0;
    if (place.size() != layout.frame.size()) {
        config.options.use_scaling = 1;
        config.options.scaled_width = place.width();
        config.options.scaled_height = place.height();
    }
    config.output.colorspace = image.hasAlphaChannel() ? kPremultipliedMode : kOpaqueMode;
    config.output.is_external_memory = 1;
    WebPRGBABuffer& rgba = config.output.u.RGBA;
    rgba.rgba = image.bits() + place.y() * image.bytesPerLine() + place.x() * 4;
    rgba.stride = static_cast<int>(image.bytesPerLine());
    rgba.size = static_cast<size_t>(image.bytesPerLine()) * (place.height() - 1) + place.width() * 4;
    // The decoder keeps pointers into `config` and, when it keeps the
    // data whole, into `data`, so they go after it.
    const auto held =
        static_cast<std::size_t>(DataKeptWhole(layout) ? layout.size : std::min(layout.size, Slice(layout)));
    std::vector<uint8_t> data(held);
    const std::unique_ptr<WebPIDecoder, DecoderDeleter> decoder(WebPIDecode(nullptr, 0, &config));
    if (!decoder) return 0;
    return std::clamp(Feed(decoder.get(), reading, layout, data, stop), 0, place.height());
}

}  // namespace

// Both codings decode every pixel of the frame, whatever the size shown: a
// flat lossy frame of 8192 x 8192 takes 120 KB and a quarter of a second.
WebpLayout ReadWebpLayout(const Reading& reading) {
    WebpLayout layout = ReadLayout(reading);
    CheckHeldBytes(layout);
    if (ClaimsFarMorePixelsThanItsBytes(std::int64_t{layout.frame.width()} * layout.frame.height(), layout.size))
        throw Error("The WebP's data is far too short for its picture");
    return layout;
}

QImage DecodeWebp(const Reading& reading, const WebpLayout& layout, QSize drawn, const std::stop_token& stop) {
    const QRect place = ScaledPlace(layout.frame, layout.canvas, drawn);
    const bool alpha = layout.animated || layout.alpha;
    QImage image(drawn, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull()) return {};
    if (place != image.rect()) image.fill(Qt::transparent);
    const int rows = DecodeInto(image, place, reading, layout, stop);
    if (rows == 0 || stop.stop_requested()) return {};
    if (rows < place.height()) ClearBelow(image, place, rows);
    TagWithIccProfile(image, layout.iccProfile);
    return image;
}

}  // namespace platform::formats
