#include "platform/core/error.h"
#include "platform/picture/colour_tags.h"
#include "platform/picture/format_parts.h"
#include "platform/picture/orientation.h"
#include "platform/picture/row_shrinker.h"

#include <spng.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform::formats {
namespace {

constexpr std::int64_t kBufferBytes = 64 * 1024;
// Reads of the file (about three a chunk) any PNG may make, and per byte read
// beyond: a flood of empty chunks costs reads, not bytes.
constexpr std::int64_t kFreeReads = 1 << 16;
constexpr std::int64_t kBytesPerRead = 32;
// What libspng may hold of one chunk (a profile, a palette) and of them all.
constexpr std::size_t kMaxChunkBytes = std::size_t{64} << 20;
// The orientation lies in the first directory, near the start of the block.
constexpr std::int64_t kMaxExifBytes = std::int64_t{1} << 20;

std::uint32_t BigEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The chunks libspng is shown: the picture's and its colours'.
bool ForLibspng(const unsigned char* type) {
    static constexpr std::array<const char*, 9> kTypes = {"IHDR", "PLTE", "IDAT", "IEND", "tRNS",
                                                          "gAMA", "cHRM", "sRGB", "iCCP"};
    return std::any_of(kTypes.begin(), kTypes.end(), [&](const char* t) { return std::memcmp(type, t, 4) == 0; });
}

// Reads a PNG forward through a buffer, so the small reads of its chunks (a
// length, a type, a checksum) cost no call to the file each. What libspng
// reads passes over every chunk it has no use for: text, which it would
// unpack and keep whole, EXIF (read here), animation frames, and floods of
// private chunks.
class ForwardReader {
public:
    explicit ForwardReader(const Reading& reading) : reading_(reading), buffer_(kBufferBytes) {}

    // The next `length` bytes of the file; false when it ends first. Raises
    // Error when the file cannot be read.
    bool fetch(void* into, std::int64_t length) {
        ++reads_;
        auto* out = static_cast<char*>(into);
        while (length > 0) {
            const std::int64_t at = position_ - bufferStart_;
            if (at >= 0 && at < bufferLength_) {
                const std::int64_t n = std::min(length, bufferLength_ - at);
                std::copy_n(buffer_.data() + at, n, out);
                out += n;
                length -= n;
                position_ += n;
            } else if (length >= kBufferBytes) {
                const std::int64_t got = reading_.read(position_, out, length);
                position_ += got;
                return got == length;
            } else {
                bufferStart_ = position_;
                bufferLength_ = reading_.read(position_, buffer_.data(), kBufferBytes);
                if (bufferLength_ == 0) return false;
            }
        }
        return true;
    }
    // The next `length` bytes of the file but the chunks libspng is not shown.
    bool read(void* into, std::int64_t length) {
        auto* out = static_cast<char*>(into);
        while (length > 0) {
            if (position_ == nextChunk_) passOverOthers();
            const std::int64_t n = std::min(length, nextChunk_ - position_);
            if (!fetch(out, n)) return false;
            out += n;
            length -= n;
        }
        return true;
    }
    void skip(std::int64_t length) { position_ += length; }
    // Whether the reads so far cost far more than the bytes they gave.
    bool overBudget() const { return reads_ > kFreeReads + position_ / kBytesPerRead; }

private:
    // At the start of a chunk: past any not for libspng, noting where the next chunk starts.
    void passOverOthers() {
        for (;;) {
            const std::int64_t start = position_;
            unsigned char frame[8];
            const bool whole = fetch(frame, 8);
            position_ = start;
            if (!whole) {
                nextChunk_ = INT64_MAX;  // the file ends here: the reader finds out
                return;
            }
            nextChunk_ = start + 12 + BigEndian32(frame);
            if (ForLibspng(frame + 4)) return;
            position_ = nextChunk_;
        }
    }

    const Reading& reading_;
    std::vector<char> buffer_;
    std::int64_t bufferStart_ = 0;
    std::int64_t bufferLength_ = 0;
    std::int64_t position_ = 0;
    std::int64_t nextChunk_ = 8;  // past the signature
    std::int64_t reads_ = 0;
};

struct SpngDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Spng = std::unique_ptr<spng_ctx, SpngDeleter>;

// A file that fails or ends is an end to libspng, which then reports the
// chunk it was reading as cut short.
int ReadForSpng(spng_ctx*, void* user, void* into, std::size_t length) {
    auto& in = *static_cast<ForwardReader*>(user);
    try {
        if (in.overBudget()) return SPNG_IO_ERROR;
        return in.read(into, static_cast<std::int64_t>(length)) ? 0 : SPNG_IO_EOF;
    } catch (const Error&) { return SPNG_IO_ERROR; }
}

Spng OpenSpng(ForwardReader& in) {
    Spng context(spng_ctx_new(0));
    if (!context) throw Error("Out of memory decoding the picture");
    spng_set_png_stream(context.get(), ReadForSpng, &in);
    spng_set_chunk_limits(context.get(), kMaxChunkBytes, kMaxChunkBytes);
    spng_set_crc_action(context.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    return context;
}

// libspng's pixels, 8 bits a channel, as 32-bit pixels, premultiplied.
void ToPixels(const std::vector<std::uint8_t>& rgba, std::vector<QRgb>& pixels) {
    const std::uint8_t* p = rgba.data();
    for (QRgb& pixel : pixels) {
        pixel = p[3] == 255 ? qRgb(p[0], p[1], p[2]) : qPremultiply(qRgba(p[0], p[1], p[2], p[3]));
        p += 4;
    }
}

// Adam7: where each pass's pixels lie in a row.
constexpr std::array<int, 7> kPassFirstColumn = {0, 4, 0, 2, 0, 1, 0};
constexpr std::array<int, 7> kPassColumnStep = {8, 8, 4, 4, 2, 2, 1};

// cICP over iCCP over sRGB over gAMA and cHRM, as the PNG standard ranks them.
ColourDescription ColourOf(spng_ctx* context, const PngHead& head) {
    ColourDescription colour;
    if (head.cicp) {
        colour.cicp = Cicp{(*head.cicp)[0], (*head.cicp)[1]};
        return colour;
    }
    spng_iccp iccp{};
    if (spng_get_iccp(context, &iccp) == 0) {
        colour.iccProfile = QByteArray(iccp.profile, static_cast<qsizetype>(iccp.profile_len));
        return colour;
    }
    std::uint8_t intent = 0;
    if (spng_get_srgb(context, &intent) == 0) return colour;
    if (spng_get_gama(context, &colour.gamma.fileGamma) != 0) colour.gamma.fileGamma = 0;
    spng_chrm c{};
    if (spng_get_chrm(context, &c) == 0)
        colour.gamma.chromaticities = {QPointF(c.white_point_x, c.white_point_y), QPointF(c.red_x, c.red_y),
                                       QPointF(c.green_x, c.green_y), QPointF(c.blue_x, c.blue_y)};
    return colour;
}

class PngDecode {
public:
    PngDecode(const Reading& reading, const PngHead& head) : in_(reading), context_(OpenSpng(in_)), head_(head) {}

    QImage run(QSize target, const std::stop_token& stop) {
        if (spng_decode_image(context_.get(), nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) !=
            0)
            throw Error("The PNG's pixels do not decode");
        spng_ihdr ihdr{};
        spng_trns trns{};
        spng_get_ihdr(context_.get(), &ihdr);
        const bool alpha = (ihdr.color_type & 4) != 0 || spng_get_trns(context_.get(), &trns) == 0;
        rgba_.resize(static_cast<std::size_t>(head_.pixels.width()) * 4);
        pixels_.resize(static_cast<std::size_t>(head_.pixels.width()));
        const QImage::Format format = alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        std::optional<QImage> shrunk = head_.interlaced ? interlaced(target, stop) : sequential(target, format, stop);
        if (!shrunk) return {};
        Describe(*shrunk, ColourOf(context_.get(), head_));
        return *shrunk;
    }

private:
    // The next row's pixels into rgba_; false at the end of the picture or of
    // what the file gives of it.
    bool nextRow(spng_row_info& row) {
        if (done_ || spng_get_row_info(context_.get(), &row) != 0) return false;
        const int result = spng_decode_row(context_.get(), rgba_.data(), rgba_.size());
        done_ = result != 0;
        return result == 0 || result == SPNG_EOI;
    }

    std::optional<QImage> sequential(QSize target, QImage::Format format, const std::stop_token& stop) {
        RowShrinker shrinker(head_.pixels, target, format);
        spng_row_info row{};
        while (!stop.stop_requested() && nextRow(row)) {
            ToPixels(rgba_, pixels_);
            shrinker.addRow(pixels_.data());
        }
        if (stop.stop_requested()) return std::nullopt;
        if (shrinker.rowsIn() == 0) throw Error("The PNG's pixels do not decode");
        shrinker.endEarly();
        return shrinker.result();
    }

    // The passes of an interlaced picture are gathered whole (such a picture
    // is held to the memory bound at load), what they leave clear transparent.
    std::optional<QImage> interlaced(QSize target, const std::stop_token& stop) {
        QImage whole(head_.pixels, QImage::Format_ARGB32_Premultiplied);
        if (whole.isNull()) throw Error("Out of memory decoding the picture");
        whole.fill(Qt::transparent);
        spng_row_info row{};
        bool any = false;
        while (!stop.stop_requested() && nextRow(row)) {
            ToPixels(rgba_, pixels_);
            auto* line = reinterpret_cast<QRgb*>(whole.scanLine(static_cast<int>(row.row_num)));
            for (int x = kPassFirstColumn[row.pass]; x < whole.width(); x += kPassColumnStep[row.pass])
                line[x] = pixels_[x];
            any = true;
        }
        if (stop.stop_requested()) return std::nullopt;
        if (!any) throw Error("The PNG's pixels do not decode");
        RowShrinker shrinker(head_.pixels, target, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < whole.height(); ++y) shrinker.addRow(reinterpret_cast<const QRgb*>(whole.constScanLine(y)));
        return shrinker.result();
    }

    ForwardReader in_;
    Spng context_;
    const PngHead& head_;
    std::vector<std::uint8_t> rgba_;
    std::vector<QRgb> pixels_;
    bool done_ = false;
};

}  // namespace

// The header through libspng, which checks it, and the cICP and eXIf chunks
// before the first pixels, walked here.
PngHead ReadPngHead(const Reading& reading) {
    PngHead head;
    {
        ForwardReader in(reading);
        const Spng context = OpenSpng(in);
        spng_ihdr ihdr{};
        if (spng_get_ihdr(context.get(), &ihdr) != 0) throw Error("The picture's header does not decode");
        if (ihdr.width > INT_MAX || ihdr.height > INT_MAX) throw Error("The picture is too large to draw");
        head.pixels = QSize(static_cast<int>(ihdr.width), static_cast<int>(ihdr.height));
        head.interlaced = ihdr.interlace_method != 0;
    }
    ForwardReader in(reading);
    in.skip(8);
    for (;;) {
        unsigned char frame[8];
        if (!in.fetch(frame, 8)) throw Error("The PNG file ends before its picture does");
        const std::int64_t length = BigEndian32(frame);
        const QByteArray type(reinterpret_cast<const char*>(frame + 4), 4);
        if (type == "IDAT") break;
        if (type == "cICP" && length == 4) {
            unsigned char cicp[4];
            if (in.fetch(cicp, 4)) head.cicp = {cicp[0], cicp[1]};
        } else if (type == "eXIf") {
            QByteArray exif(static_cast<qsizetype>(std::min(length, kMaxExifBytes)), Qt::Uninitialized);
            if (in.fetch(exif.data(), exif.size())) head.orientation = ExifOrientation(BytesOf(exif));
            in.skip(length - exif.size());
        } else {
            in.skip(length);
        }
        in.skip(4);  // the checksum
        if (in.overBudget()) throw Error("The PNG holds far more chunks than a picture needs");
    }
    return head;
}

QImage DecodePng(const Reading& reading, const PngHead& head, QSize target, const std::stop_token& stop) {
    return PngDecode(reading, head).run(target, stop);
}

}  // namespace platform::formats
