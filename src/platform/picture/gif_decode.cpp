#include "platform/picture/gif_decode.h"

#include "platform/core/error.h"
#include "platform/picture/scaled_picture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

constexpr uchar kExtension = 0x21;
constexpr uchar kImage = 0x2C;
constexpr uchar kTrailer = 0x3B;
constexpr uchar kGraphicControl = 0xF9;
constexpr int kRestoreBackground = 2;
constexpr int kRestorePrevious = 3;
constexpr int kMaxCodeBits = 12;

using Palette = std::vector<QRgb>;

void Require(const ByteReader& in) {
    if (!in.ok()) throw Error("The GIF's data ends too early");
}

Palette ReadPalette(ByteReader& in, int flags) {
    Palette palette;
    if ((flags & 0x80) == 0) return palette;
    palette.resize(std::size_t{2} << (flags & 7));
    for (QRgb& colour : palette) {
        const Bytes rgb = in.bytes(3);
        if (rgb.empty()) break;
        colour = qRgb(rgb[0], rgb[1], rgb[2]);
    }
    return palette;
}

// Moves past a run of data sub-blocks and its terminator; false when the
// bytes end first.
bool SkipSubBlocks(ByteReader& in) {
    for (int length = in.u8(); in.ok() && length != 0; length = in.u8()) in.skip(static_cast<std::size_t>(length));
    return in.ok();
}

// The bytes of a run of data sub-blocks, one at a time; -1 at the terminator.
class SubBlockReader {
public:
    explicit SubBlockReader(ByteReader in) : in_(in) {}

    int next() {
        if (left_ == 0) {
            left_ = in_.u8();
            if (left_ == 0 || !in_.ok()) return -1;
        }
        --left_;
        const int byte = in_.u8();
        return in_.ok() ? byte : -1;
    }

private:
    ByteReader in_;
    int left_ = 0;
};

// Variable-width LZW codes as GIF packs them; hands each pixel's index to
// `put` until `count` pixels, the end code, or data that cannot be right.
template <typename Put>
void DecodeLzw(SubBlockReader& data, int minCodeBits, std::int64_t count, Put&& put) {
    const int clear = 1 << minCodeBits;
    std::array<std::uint16_t, 1 << kMaxCodeBits> prefix{};
    std::array<uchar, 1 << kMaxCodeBits> suffix{};
    std::array<uchar, (1 << kMaxCodeBits) + 1> stack{};
    for (int i = 0; i < clear; ++i) suffix[static_cast<std::size_t>(i)] = static_cast<uchar>(i);
    int width = minCodeBits + 1, next = clear + 2, previous = -1, first = 0;
    std::uint32_t bits = 0;
    int held = 0;
    while (count > 0) {
        while (held < width) {
            const int byte = data.next();
            if (byte < 0) return;
            bits |= static_cast<std::uint32_t>(byte) << held;
            held += 8;
        }
        const int code = static_cast<int>(bits & ((1u << width) - 1));
        bits >>= width;
        held -= width;
        if (code == clear) {
            width = minCodeBits + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == clear + 1 || code > next || (previous < 0 && code > clear)) return;
        std::size_t depth = 0;
        int walk = code;
        if (code == next) {
            stack[depth++] = static_cast<uchar>(first);
            walk = previous;
        }
        while (walk > clear) {
            stack[depth++] = suffix[static_cast<std::size_t>(walk)];
            walk = prefix[static_cast<std::size_t>(walk)];
        }
        stack[depth++] = static_cast<uchar>(walk);
        first = walk;
        while (depth > 0 && count > 0) {
            put(stack[--depth]);
            --count;
        }
        if (previous >= 0 && static_cast<std::size_t>(next) < prefix.size()) {
            prefix.at(static_cast<std::size_t>(next)) = static_cast<std::uint16_t>(previous);
            suffix.at(static_cast<std::size_t>(next)) = static_cast<uchar>(first);
            if (++next == (1 << width) && width < kMaxCodeBits) ++width;
        }
        previous = code;
    }
}

// The rows of an image in the order its data gives them.
std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    const std::array<std::pair<int, int>, 4> passes{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (const auto& [start, step] : passes)
        for (int y = start; y < height; y += step) rows.push_back(y);
    return rows;
}

struct Control {
    int disposal = 0;
    int delay = 0;
    int transparent = -1;
};

struct Block {
    QRect rect;
    bool interlaced = false;
    Palette palette;
    ByteReader data;  // at the LZW minimum code size
};

// An image block after its introducer; leaves `in` after the block's data.
Block ReadBlock(ByteReader& in, const Palette& global) {
    const int left = in.u16(), top = in.u16(), width = in.u16(), height = in.u16();
    const int flags = in.u8();
    Block block{QRect(left, top, width, height), (flags & 0x40) != 0, global, in};
    if (flags & 0x80) block.palette = ReadPalette(in, flags);
    block.data = in;
    in.skip(1);
    if (!SkipSubBlocks(in)) Require(in);
    Require(in);
    return block;
}

// Indices are gathered a row at a time and then painted, clipped to the
// screen, so the decoder's inner loop only stores bytes.
void Draw(QImage& canvas, const Block& block, int transparent) {
    ByteReader start = block.data;
    const int minCodeBits = start.u8();
    if (minCodeBits < 1 || minCodeBits >= kMaxCodeBits) return;  // no codes fit: nothing to draw
    const std::vector<int> rows = RowOrder(block.rect.height(), block.interlaced);
    const QRect shown = block.rect.intersected(canvas.rect());
    std::array<QRgb, 256> colours{};
    colours.fill(qRgb(0, 0, 0));
    std::copy_n(block.palette.begin(), std::min<std::size_t>(block.palette.size(), colours.size()), colours.begin());
    std::vector<uchar> indices(static_cast<std::size_t>(block.rect.width()));
    const auto paint = [&](std::size_t row, int count) {
        const int y = block.rect.top() + rows[row];
        if (y < shown.top() || y > shown.bottom()) return;
        auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        const int last = std::min(shown.right(), block.rect.left() + count - 1);
        for (int x = shown.left(); x <= last; ++x) {
            const uchar index = indices[static_cast<std::size_t>(x - block.rect.left())];
            if (index != transparent) line[x] = colours[index];
        }
    };
    int x = 0;
    std::size_t row = 0;
    SubBlockReader data(start);
    DecodeLzw(data, minCodeBits, std::int64_t{block.rect.width()} * block.rect.height(), [&](uchar index) {
        indices[static_cast<std::size_t>(x)] = index;
        if (++x == block.rect.width()) {
            paint(row++, x);
            x = 0;
        }
    });
    if (x > 0) paint(row, x);  // a row the data ended in
}

// Whether another image block follows before the trailer. What follows the
// shown picture may be cut off: that only shortens the animation.
bool ImageFollows(ByteReader in) {
    for (uchar introducer = in.u8(); in.ok(); introducer = in.u8()) {
        if (introducer != kExtension) return introducer == kImage;
        in.skip(1);
        if (!SkipSubBlocks(in)) return false;
    }
    return false;
}

// A screen of zeroed memory, all transparent: what no block covers costs
// neither the time to clear it nor memory (zeroed pages are only mapped).
// Premultiplied, as the smooth scaler works, so it need not copy the screen;
// every pixel is opaque or clear, so the values are the same.
QImage TransparentScreen(QSize screen) {
    const auto bytesPerLine = static_cast<qsizetype>(screen.width()) * 4;
    void* pixels = std::calloc(static_cast<std::size_t>(bytesPerLine), static_cast<std::size_t>(screen.height()));
    if (pixels == nullptr) return {};
    return QImage(
        static_cast<uchar*>(pixels), screen.width(), screen.height(), bytesPerLine, QImage::Format_ARGB32_Premultiplied,
        [](void* p) { std::free(p); }, pixels);
}

QImage Background(const Palette& global, int index) {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(static_cast<std::size_t>(index) < global.size() ? global[static_cast<std::size_t>(index)]
                                                               : qRgba(0, 0, 0, 0));
    return image;
}

}  // namespace

QImage DecodeGif(Bytes bytes) {
    if (!StartsWith(bytes, "GIF87a") && !StartsWith(bytes, "GIF89a")) throw Error("Not a GIF file");
    ByteReader in(bytes, 6);
    const int width = in.u16();
    const int height = in.u16();
    const QSize screen(width, height);
    const int flags = in.u8();
    const int backgroundIndex = in.u8();
    in.skip(1);
    const Palette global = ReadPalette(in, flags);
    Require(in);
    if (screen.isEmpty()) return Background(global, backgroundIndex);
    CheckDecodedSize(screen);
    QImage canvas;
    Control control;
    for (;;) {
        const uchar introducer = in.u8();
        Require(in);
        if (introducer == kTrailer) break;
        if (introducer == kExtension) {
            const uchar label = in.u8();
            ByteReader body = in;
            if (!SkipSubBlocks(in)) Require(in);
            if (label == kGraphicControl && body.u8() >= 4) {
                const int packed = body.u8();
                const int delay = body.u16();
                const int transparent = body.u8();
                control = {(packed >> 2) & 7, delay, (packed & 1) ? transparent : -1};
            }
            continue;
        }
        if (introducer != kImage) throw Error("The GIF's data does not decode");
        const Block block = ReadBlock(in, global);
        if (canvas.isNull()) {
            if (block.rect.isEmpty()) return Background(global, backgroundIndex);
            canvas = TransparentScreen(screen);
            if (canvas.isNull()) throw Error("Out of memory decoding the GIF");
        }
        const bool last = control.delay > 0 || !ImageFollows(in);
        // Between images shown without a pause nothing is seen, so an image
        // that is restored away at once leaves only what its disposal does.
        const bool undone = control.disposal == kRestoreBackground || control.disposal == kRestorePrevious;
        if (last || !undone) Draw(canvas, block, control.transparent);
        if (last) break;
        if (control.disposal == kRestoreBackground) {
            const QRect cleared = block.rect.intersected(canvas.rect());
            for (int y = cleared.top(); y <= cleared.bottom(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
                std::fill(line + cleared.left(), line + cleared.right() + 1, qRgba(0, 0, 0, 0));
            }
        }
        control = {};
    }
    return canvas.isNull() ? Background(global, backgroundIndex) : canvas;
}

}  // namespace platform
