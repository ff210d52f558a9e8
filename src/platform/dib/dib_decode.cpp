#include "platform/dib/dib_decode.h"

#include "platform/core/error.h"
#include "platform/picture_type/picture.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace platform {
namespace {

using Samples = std::vector<std::int64_t>;

const QRgb kBlack = qRgb(0, 0, 0);

// The source positions at the centres of `count` equal cells across `source`.
Samples SampleCentres(std::int64_t source, int count) {
    Samples samples(static_cast<std::size_t>(count));
    std::int64_t i = 0;
    // Integer form of (i + 0.5) * source / count: source 10 and count 4 give 1, 3, 6 and 8. While
    // count is at most source the positions rise strictly, which the RLE column cursor and row
    // lookup rely on.
    for (std::int64_t& sample : samples) sample = (2 * i++ + 1) * source / (2 * std::int64_t{count});
    return samples;
}

struct Channel {
    quint32 mask = 0;
    int shift = 0;
    quint64 max = 0;

    // Members are initialised in declared order, so shift is ready when max needs it. A zero mask
    // takes shift 0, because countr_zero would give 32, an undefined shift for a 32-bit value.
    explicit Channel(quint32 m) : mask(m), shift(m ? std::countr_zero(m) : 0), max(m >> shift) {}
    int extract(quint32 value, int absent) const {
        if (mask == 0) return absent;
        const quint64 c = (value & mask) >> shift;
        // Scales to 0..255: with a 5-bit mask, 31 gives 255 and 16 gives 131. The 64-bit product
        // cannot overflow even for a wide mask.
        return max == 255 ? static_cast<int>(c) : static_cast<int>(c * 255 / max);
    }
};

struct MaskColour {
    Channel red, green, blue, alpha;
    bool premultiplied;
    MaskColour(const std::array<quint32, 4>& m, bool isPremultiplied)
        : red(m[0]), green(m[1]), blue(m[2]), alpha(m[3]), premultiplied(isPremultiplied) {}
    QRgb operator()(quint32 v) const {
        // A missing alpha mask reads as opaque, a missing colour mask as 0.
        const int a = alpha.extract(v, 255);
        // A channel above its alpha is not a premultiplied colour; clamp it.
        const int top = premultiplied ? a : 255;
        return qRgba(std::min(red.extract(v, 0), top), std::min(green.extract(v, 0), top),
                     std::min(blue.extract(v, 0), top), a);
    }
};

template <int Bits>
quint32 Fetch(const uchar* row, std::int64_t x) {
    // The leftmost pixel sits in the highest bits: at 1 bit, x = 10 is bit 5 of byte 1; at 4 bits,
    // an even x is the high half of its byte. Wider depths are assembled low byte first.
    if constexpr (Bits == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    if constexpr (Bits == 4) return (x & 1) ? row[x >> 1] & 15u : row[x >> 1] >> 4;
    if constexpr (Bits == 8) return row[x];
    if constexpr (Bits == 16) return static_cast<quint32>(row[2 * x] | row[2 * x + 1] << 8);
    if constexpr (Bits == 24) {
        const uchar* p = row + 3 * x;
        return static_cast<quint32>(p[0] | p[1] << 8 | p[2] << 16);
    }
    if constexpr (Bits == 32) {
        const uchar* p = row + 4 * x;
        return static_cast<quint32>(p[0]) | static_cast<quint32>(p[1]) << 8 | static_cast<quint32>(p[2]) << 16 |
               static_cast<quint32>(p[3]) << 24;
    }
}

template <int Bits>
void DecodePlain(const DibLayout& layout, Bytes pixels, const Samples& columns, const Samples& rows, QImage& image) {
    const auto colour = [&] {
        if constexpr (Bits <= 8)
            return [&palette = layout.palette](quint32 i) { return palette[i]; };
        else
            return MaskColour(layout.masks, image.format() == QImage::Format_ARGB32_Premultiplied);
    }();
    const std::int64_t stride = layout.stride();
    const auto size = static_cast<std::int64_t>(pixels.size());
    for (std::size_t ty = 0; ty < rows.size(); ++ty) {
        // Sampled rows count from the top of the picture; in a bottom-up file of height 5, row 0
        // is file row 4.
        const std::int64_t fileRow = layout.topDown ? rows[ty] : layout.height - 1 - rows[ty];
        if (fileRow > size / stride) continue;  // beyond the end of a truncated file
        const std::int64_t offset = fileRow * stride;
        const std::int64_t present = std::min(stride, size - offset);
        // The row where the data ends may be partial, and only whole pixels count: 8 bytes at 24
        // bits give 64 / 24 = 2 pixels, and the third is black.
        const std::int64_t pixelsPresent = present * 8 / Bits;
        const uchar* row = pixels.data() + offset;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(ty)));
        for (std::size_t tx = 0; tx < columns.size(); ++tx) {
            const std::int64_t x = columns[tx];
            out[tx] = x < pixelsPresent ? colour(Fetch<Bits>(row, x)) : kBlack;
        }
    }
}

// Records between polls of the stop: a record costs at most a row of the
// output, so a poll every thousand keeps a stop prompt at little cost.
constexpr std::int64_t kRecordsPerPoll = 1024;

// Plays an RLE stream row by row, keeping only the sampled columns of the
// row being built, so its memory follows the output size. Stops playing,
// and leaves the image unfinished, once the stop is requested.
class RleDecoder {
public:
    RleDecoder(const DibLayout& layout, const Samples& columns, const Samples& rows, QImage& image,
               const std::stop_token& stop)
        : layout_(layout),
          columns_(columns),
          rows_(rows),
          image_(image),
          stop_(stop),
          line_(columns.size(), kDibGapIndex) {}

    void run(Bytes s) {
        const bool four = layout_.encoding == DibEncoding::Rle4;
        const auto size = static_cast<std::int64_t>(s.size());
        const auto has = [size](std::int64_t pos, std::int64_t length) { return pos + length <= size; };
        const auto u8 = [&s](std::int64_t pos) { return int{s[static_cast<std::size_t>(pos)]}; };
        std::int64_t pos = 0;
        bool endCode = false;
        for (std::int64_t record = 1; fileRow_ < layout_.height && has(pos, 2); ++record) {
            if (record % kRecordsPerPoll == 0 && stop_.stop_requested()) return;
            const int n = u8(pos);
            const int c = u8(pos + 1);
            pos += 2;
            if (n > 0) {
                paint(n, [&](std::int64_t i) { return four ? ((i & 1) ? c & 15 : c >> 4) : c; });
            } else if (c == 0) {
                nextRows(1);
                x_ = 0;
            } else if (c == 1) {
                endCode = true;
                break;
            } else if (c == 2) {
                if (!has(pos, 2)) break;
                if (u8(pos + 1) > 0) nextRows(u8(pos + 1));
                x_ += u8(pos);
                pos += 2;
            } else {
                const std::int64_t bytes = four ? (c + 1) / 2 : c;
                const std::int64_t present = std::max<std::int64_t>(0, std::min(bytes, size - pos));
                const uchar* p = s.data() + std::min(pos, size);
                const auto nibble = [p](std::int64_t i) { return (i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4; };
                paint(four ? std::min<std::int64_t>(c, present * 2) : present,
                      [&](std::int64_t i) { return four ? nibble(i) : p[i]; });
                pos += bytes + (bytes & 1);
            }
        }
        flush();
        // A stream that runs out before its end code and its last row was cut
        // short: the rows after the end are transparent, and a stream that
        // ends in its first row has no picture.
        if (endCode || fileRow_ >= layout_.height - 1) return;
        if (fileRow_ == 0) throw Error("The bitmap's file ends before its picture does", Cause::CutShort);
        clearRowsAfter(x_ > 0 ? fileRow_ : fileRow_ - 1);  // a row begun but given nothing is after the end
    }

private:
    template <typename IndexAt>
    void paint(std::int64_t count, IndexAt indexAt) {
        while (cursor_ < columns_.size() && columns_[cursor_] < x_) ++cursor_;
        // With sampled columns 1, 3, 6 and 8, a run of 4 from x_ = 2 covers 2 to 5 and sets only
        // the entry for 3. cursor_ need not move back, as x_ never falls within a row.
        for (std::size_t c = cursor_; c < columns_.size() && columns_[c] < x_ + count; ++c)
            line_[c] = static_cast<quint16>(indexAt(columns_[c] - x_));
        x_ += count;
    }

    void nextRows(std::int64_t count) {
        flush();
        fileRow_ += count;
    }

    void flush() {
        if (fileRow_ < layout_.height) writeLine();
        // Back to the gap index, so that columns the next row skips do not repeat this row's
        // pixels.
        std::fill(line_.begin(), line_.end(), static_cast<quint16>(kDibGapIndex));
        cursor_ = 0;
    }

    void clearRowsAfter(std::int64_t lastFileRow) {
        if (!image_.hasAlphaChannel()) image_ = image_.convertToFormat(QImage::Format_ARGB32);
        for (std::size_t ty = 0; ty < rows_.size(); ++ty) {
            const std::int64_t fileRow = layout_.topDown ? rows_[ty] : layout_.height - 1 - rows_[ty];
            if (fileRow > lastFileRow) {
                auto* out = reinterpret_cast<QRgb*>(image_.scanLine(static_cast<int>(ty)));
                std::fill_n(out, image_.width(), qRgba(0, 0, 0, 0));
            }
        }
    }

    void writeLine() {
        const std::int64_t y = layout_.topDown ? fileRow_ : layout_.height - 1 - fileRow_;
        // A picture row that no output row samples is dropped.
        const auto found = std::lower_bound(rows_.begin(), rows_.end(), y);
        if (found == rows_.end() || *found != y) return;
        auto* out = reinterpret_cast<QRgb*>(image_.scanLine(static_cast<int>(found - rows_.begin())));
        for (std::size_t tx = 0; tx < line_.size(); ++tx) out[tx] = layout_.palette[line_[tx]];
    }

    // These references must outlive the decoder; DecodePixels uses it as a temporary within one
    // call.
    const DibLayout& layout_;
    const Samples& columns_;
    const Samples& rows_;
    QImage& image_;
    const std::stop_token& stop_;
    std::vector<quint16> line_;
    std::size_t cursor_ = 0;
    // Counted in bitmap pixels, not output columns; a run may take it past the width, where no
    // sampled column lies.
    std::int64_t x_ = 0;
    std::int64_t fileRow_ = 0;
};

void DecodePixels(const DibLayout& layout, Bytes data, const Samples& columns, const Samples& rows, QImage& image,
                  const std::stop_token& stop) {
    if (layout.encoding != DibEncoding::Plain) {
        RleDecoder(layout, columns, rows, image, stop).run(data);
        return;
    }
    switch (layout.bitCount) {
    case 1: return DecodePlain<1>(layout, data, columns, rows, image);
    case 4: return DecodePlain<4>(layout, data, columns, rows, image);
    case 8: return DecodePlain<8>(layout, data, columns, rows, image);
    case 16: return DecodePlain<16>(layout, data, columns, rows, image);
    case 24: return DecodePlain<24>(layout, data, columns, rows, image);
    case 32: return DecodePlain<32>(layout, data, columns, rows, image);
    default: throw Error("The bitmap's colour depth is not supported");
    }
}

QImage::Format FormatFor(const DibLayout& layout, DibAlpha alpha) {
    // The formats chosen here all have 32 bits a pixel, which the casts of scanLine() to QRgb
    // need.
    if (alpha == DibAlpha::Premultiplied) return QImage::Format_ARGB32_Premultiplied;
    return layout.masks[3] != 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

// The masks the pixels are read with: a fourth byte of 32-bit pixels is their
// alpha when the caller says so, and a header's alpha mask only when wanted.
DibLayout WithAlpha(DibLayout layout, DibAlpha alpha) {
    if (alpha == DibAlpha::Ignore) layout.masks[3] = 0;
    if (alpha == DibAlpha::Premultiplied && layout.bitCount == 32 && layout.masks[3] == 0 &&
        layout.masks[0] == 0xFF0000 && layout.masks[1] == 0xFF00 && layout.masks[2] == 0xFF)
        layout.masks[3] = 0xFF000000;
    return layout;
}

}  // namespace

QImage DecodeDib(const DibLayout& header, Bytes pixels, QSize size, DibAlpha alpha, const std::stop_token& stop) {
    if (size.isEmpty() || size.width() > header.width || size.height() > header.height)
        throw Error("A bitmap cannot be decoded at this size");
    if (std::int64_t{size.width()} * size.height() * 4 > kMaxDecodedBytes)
        throw TooLargeError(size.width(), size.height(), kMaxDecodedBytes);
    const DibLayout layout = WithAlpha(header, alpha);
    QImage image(size, FormatFor(layout, alpha));
    if (image.isNull()) throw Error("Out of memory decoding the picture");
    image.fill(kBlack);
    const Samples columns = SampleCentres(layout.width, size.width());
    const Samples rows = SampleCentres(layout.height, size.height());
    DecodePixels(layout, pixels, columns, rows, image, stop);
    if (stop.stop_requested()) return {};
    return image;
}

}  // namespace platform
