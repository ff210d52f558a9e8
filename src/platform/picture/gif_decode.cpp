#include "platform/picture/gif_decode.h"

#include "platform/core/error.h"
#include "platform/picture/row_shrinker.h"
#include "platform/picture/scaled_picture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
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

// A picture decodes at most this many screens' worth of pixels, and at least
// kMinPixelBudget: blocks drawn over and over cannot hold the window, while
// tiles and overlays, which cover the screen about once, all fit.
constexpr std::int64_t kScreensOfWork = 2;
constexpr std::int64_t kMinPixelBudget = std::int64_t{1} << 24;

// A palette's entries, three bytes each.
using Palette = Bytes;

void Require(const ByteReader& in) {
    if (!in.ok()) throw Error("The GIF's data ends too early", Cause::CutShort);
}

Palette ReadPalette(ByteReader& in, int flags) {
    if ((flags & 0x80) == 0) return {};
    return in.bytes(3 * (std::size_t{2} << (flags & 7)));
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
        if (at_ == block_.size()) {
            const int length = in_.u8();
            if (length == 0 || !in_.ok()) return -1;
            block_ = in_.bytes(std::min(static_cast<std::size_t>(length), in_.remaining()));  // all a cut file has
            at_ = 0;
            if (block_.empty()) return -1;
        }
        return block_[at_++];
    }

private:
    ByteReader in_;
    Bytes block_;
    std::size_t at_ = 0;
};

// Variable-width LZW codes as GIF packs them. A code stands for a run
// decoded since the table was last cleared, so while the table grows every
// run is kept and a code's run is copied from there, not walked a pixel at a
// time. One decoder serves every block of a picture.
class LzwDecoder {
public:
    // Hands `put` the run of indices each code stands for, `count` in all at
    // most, until the end code, data that cannot be right, or `put` returning
    // false.
    template <typename Put>
    void decode(SubBlockReader& data, int minCodeBits, std::int64_t count, Put&& put);

private:
    struct Run {
        std::size_t start = 0;  // in kept_
        std::size_t length = 0;
    };

    std::array<Run, 1 << kMaxCodeBits> table_{};
    std::vector<uchar> kept_;
};

template <typename Put>
void LzwDecoder::decode(SubBlockReader& data, int minCodeBits, std::int64_t count, Put&& put) {
    const int clear = 1 << minCodeBits;
    kept_.clear();
    Run previous;
    int width = minCodeBits + 1, next = clear + 2;
    bool first = true;  // no code since the clear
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
            first = true;
            kept_.clear();
            continue;
        }
        if (code == clear + 1 || code > next || (first && code > clear)) return;
        const uchar root = static_cast<uchar>(code);
        Run source{0, 1};  // a root stands for itself
        if (code > clear) {
            // The code the table is about to define is the previous run and its own first index.
            source = code == next ? Run{previous.start, previous.length + 1} : table_[static_cast<std::size_t>(code)];
        }
        const std::size_t from = source.start, length = source.length;
        const uchar* run = code < clear ? &root : kept_.data() + from;
        if (static_cast<std::size_t>(next) < table_.size()) {
            const std::size_t start = kept_.size();
            kept_.resize(start + length);
            if (code < clear) {
                kept_[start] = root;
            } else if (code == next) {
                std::memcpy(kept_.data() + start, kept_.data() + from, length - 1);
                kept_.back() = kept_[from];
            } else {
                std::memcpy(kept_.data() + start, kept_.data() + from, length);
            }
            run = kept_.data() + start;
            if (!first) {
                table_[static_cast<std::size_t>(next)] = {previous.start, previous.length + 1};
                if (++next == (1 << width) && width < kMaxCodeBits) ++width;
            }
            previous = {start, length};
        }
        first = false;
        const auto given = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(length), count));
        if (!put(run, given)) return;
        count -= static_cast<std::int64_t>(given);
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
// None when the file ends inside its descriptor or colour table; `cut` when
// it ends inside its data, of which the block holds what there is. A block
// of no area may come without data.
std::optional<Block> ReadBlock(ByteReader& in, Palette global, bool& cut) {
    const int left = in.u16(), top = in.u16(), width = in.u16(), height = in.u16();
    const int flags = in.u8();
    Block block{QRect(left, top, width, height), (flags & 0x40) != 0, global, in};
    if (flags & 0x80) block.palette = ReadPalette(in, flags);
    if (!in.ok()) return std::nullopt;
    block.data = in;
    const uchar next = ByteReader(in).u8();
    if (block.rect.isEmpty() && (next == kExtension || next == kImage || next == kTrailer)) return block;
    in.skip(1);
    cut = !SkipSubBlocks(in);
    return block;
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

// A colour with its channels in four 16-bit lanes (alpha, red, green,
// blue), so one addition sums all four; 256 of them fit.
using Lanes = std::uint64_t;
constexpr int kLanesPerSum = 256;

Lanes ToLanes(QRgb colour) {
    return Lanes{static_cast<std::uint64_t>(qAlpha(colour))} << 48 |
           Lanes{static_cast<std::uint64_t>(qRed(colour))} << 32 |
           Lanes{static_cast<std::uint64_t>(qGreen(colour))} << 16 | Lanes{static_cast<std::uint64_t>(qBlue(colour))};
}

// Every index's colour as lanes; the transparent one and those past the
// palette's end are black, the transparent one clear.
std::array<Lanes, 256> ColourLanes(Palette palette, int transparent) {
    std::array<Lanes, 256> lanes{};
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        const std::size_t at = 3 * i;
        lanes[i] = at + 2 < palette.size() ? ToLanes(qRgb(palette[at], palette[at + 1], palette[at + 2]))
                                           : ToLanes(qRgb(0, 0, 0));
    }
    if (transparent >= 0) lanes[static_cast<std::size_t>(transparent)] = 0;
    return lanes;
}

// The screen shrunk by whole factors. A block is averaged into the boxes it
// covers and laid over what they held in the share of each it covers, so a
// large screen is composed in the memory of its shrunk picture. That is
// exact at full size, and wherever a box is covered whole, not at all, or
// over one colour.
class Canvas {
public:
    Canvas(QSize screen, QSize target, const std::stop_token& stop)
        : screen_(screen),
          boxes_(screen, target),
          stop_(stop),
          budget_(std::max(kScreensOfWork * screen.width() * screen.height(), kMinPixelBudget)),
          image_(boxes_.result, QImage::Format_ARGB32_Premultiplied) {
        if (image_.isNull()) throw Error("Out of memory decoding the GIF");
        image_.fill(Qt::transparent);
    }

    // Draws a block; false once the stop is requested or the budget is spent.
    bool draw(const Block& block, int transparent);
    // Clears an area to transparent.
    void clear(QRect rect);
    QImage image() const { return stop_.stop_requested() ? QImage() : image_; }
    // Rows of the blocks' data decoded whole so far.
    std::int64_t rowsDecoded() const { return rowsDecoded_; }

    class Painting;

private:
    QRect box(int x, int y) const {
        return QRect(x * boxes_.factorX, y * boxes_.factorY, boxes_.factorX, boxes_.factorY)
            .intersected(QRect(QPoint(), screen_));
    }

    QSize screen_;
    ShrinkBoxes boxes_;
    std::stop_token stop_;
    std::int64_t budget_;  // pixels still to decode
    QImage image_;
    LzwDecoder lzw_;
    std::int64_t rowsDecoded_ = 0;
};

// One block being drawn: its rows' shown indices, in screen order, summed
// into one row of boxes at a time.
class Canvas::Painting {
public:
    Painting(Canvas& canvas, QRect shown, Palette palette, int transparent)
        : canvas_(canvas),
          shown_(shown),
          lanes_(ColourLanes(palette, transparent)),
          firstBox_(shown.left() / canvas.boxes_.factorX),
          sums_(4 * static_cast<std::size_t>(shown.right() / canvas.boxes_.factorX - firstBox_ + 1)) {}

    // The first `count` shown indices of screen row y; rows come top down.
    void addRow(int y, const uchar* indices, int count) {
        const int boxRow = y / canvas_.boxes_.factorY;
        if (boxRow != boxRow_) {
            flush();
            boxRow_ = boxRow;
        }
        const int factor = canvas_.boxes_.factorX;
        for (int x = shown_.left(), end = shown_.left() + count; x < end;) {
            const int boxEnd = std::min(end, (x / factor + 1) * factor);
            std::uint64_t* sum = &sums_[4 * static_cast<std::size_t>(x / factor - firstBox_)];
            while (x < boxEnd) {
                const int chunkEnd = std::min(boxEnd, x + kLanesPerSum);
                Lanes lanes = 0;
                for (; x < chunkEnd; ++x) lanes += lanes_[indices[x - shown_.left()]];
                for (int lane = 0; lane < 4; ++lane) sum[lane] += (lanes >> (48 - 16 * lane)) & 0xFFFF;
            }
        }
    }

    // Lays the summed row of boxes over what the canvas holds.
    void flush() {
        if (boxRow_ < 0) return;
        auto* line = reinterpret_cast<QRgb*>(canvas_.image_.scanLine(boxRow_));
        for (std::size_t i = 0; 4 * i < sums_.size(); ++i) {
            std::uint64_t* sum = &sums_[4 * i];
            const int x = firstBox_ + static_cast<int>(i);
            const QRect box = canvas_.box(x, boxRow_);
            const std::uint64_t area =
                static_cast<std::uint64_t>(box.width()) * static_cast<std::uint64_t>(box.height());
            const std::uint64_t under = area - sum[0] / 255;  // pixels of the box left as they were
            const QRgb was = line[x];
            const auto mean = [&](int lane, int old) {
                return static_cast<int>((sum[lane] + under * static_cast<std::uint64_t>(old) + area / 2) / area);
            };
            if (sum[0] > 0)
                line[x] = qRgba(mean(1, qRed(was)), mean(2, qGreen(was)), mean(3, qBlue(was)), mean(0, qAlpha(was)));
            std::fill_n(sum, 4, 0);
        }
        boxRow_ = -1;
    }

private:
    Canvas& canvas_;
    QRect shown_;
    std::array<Lanes, 256> lanes_;
    int firstBox_;
    std::vector<std::uint64_t> sums_;  // alpha, red, green, blue per box of the row
    int boxRow_ = -1;
};

// Cuts the runs of a block's indices into its rows and paints the shown part
// of each, top down: an interlaced block's rows are gathered first.
class ShownRows {
public:
    ShownRows(const Block& block, QRect shown, Canvas::Painting& painting, const std::stop_token& stop)
        : block_(block),
          shown_(shown),
          painting_(painting),
          stop_(stop),
          rows_(RowOrder(block.rect.height(), block.interlaced)),
          from_(shown.left() - block.rect.left()),
          row_(static_cast<std::size_t>(shown.width())) {
        if (!block.interlaced) return;
        gathered_.resize(static_cast<std::size_t>(shown.width()) * static_cast<std::size_t>(shown.height()));
        gatheredCounts_.resize(static_cast<std::size_t>(shown.height()));
    }

    // How many pixels the data gives up to the last row shown.
    std::int64_t needed() const {
        std::size_t rows = rows_.size();
        while (rows > 0 && !shown_.contains(shown_.left(), block_.rect.top() + rows_[rows - 1])) --rows;
        return static_cast<std::int64_t>(rows) * block_.rect.width();
    }

    // Takes the next run; false once the stop is requested, checked after each row.
    bool put(const uchar* run, std::size_t length) {
        while (length > 0) {
            const int take =
                static_cast<int>(std::min<std::size_t>(length, static_cast<std::size_t>(block_.rect.width() - x_)));
            const int copyFrom = std::max(x_, from_), copyTo = std::min(x_ + take, from_ + shown_.width());
            if (copyFrom < copyTo)
                std::memcpy(row_.data() + (copyFrom - from_), run + (copyFrom - x_),
                            static_cast<std::size_t>(copyTo - copyFrom));
            x_ += take;
            run += take;
            length -= static_cast<std::size_t>(take);
            if (x_ == block_.rect.width()) {
                endRow();
                if (stop_.stop_requested()) return false;
            }
        }
        return true;
    }

    std::int64_t decoded() const { return static_cast<std::int64_t>(whole_); }

    // Paints what is still held: a row the data ended in, the gathered rows.
    void finish() {
        whole_ = order_;
        if (x_ > 0) endRow();
        const auto width = static_cast<std::size_t>(shown_.width());
        for (std::size_t at = 0; at < gatheredCounts_.size(); ++at)
            painting_.addRow(shown_.top() + static_cast<int>(at), gathered_.data() + at * width, gatheredCounts_[at]);
        painting_.flush();
    }

private:
    void endRow() {
        const int y = block_.rect.top() + rows_[order_++];
        const int count = std::clamp(x_ - from_, 0, shown_.width());
        x_ = 0;
        if (y < shown_.top() || y > shown_.bottom()) return;
        if (!block_.interlaced) {
            painting_.addRow(y, row_.data(), count);
            return;
        }
        const auto at = static_cast<std::size_t>(y - shown_.top());
        std::copy_n(row_.data(), count, gathered_.data() + at * static_cast<std::size_t>(shown_.width()));
        gatheredCounts_[at] = count;
    }

    const Block& block_;
    QRect shown_;
    Canvas::Painting& painting_;
    const std::stop_token& stop_;
    std::vector<int> rows_;  // in the data's order
    int from_;               // the first shown column, in the block
    std::vector<uchar> row_;
    int x_ = 0;              // pixels of the row so far
    std::size_t order_ = 0;  // rows so far
    std::size_t whole_ = 0;  // rows the data gave whole, once finished
    std::vector<uchar> gathered_;
    std::vector<int> gatheredCounts_;
};

bool Canvas::draw(const Block& block, int transparent) {
    ByteReader start = block.data;
    const int minCodeBits = start.u8();
    const QRect shown = block.rect.intersected(QRect(QPoint(), screen_));
    if (minCodeBits < 1 || minCodeBits >= kMaxCodeBits || shown.isEmpty()) return true;  // nothing to draw
    Painting painting(*this, shown, block.palette, transparent);
    ShownRows rows(block, shown, painting, stop_);
    // Rows after the last one shown are not decoded, nor pixels past the budget.
    const std::int64_t wanted = rows.needed();
    const std::int64_t pixels = std::min(wanted, budget_);
    budget_ -= pixels;
    SubBlockReader data(start);
    lzw_.decode(data, minCodeBits, pixels, [&](const uchar* run, std::size_t length) { return rows.put(run, length); });
    rows.finish();
    rowsDecoded_ += rows.decoded();
    return pixels == wanted && !stop_.stop_requested();
}

void Canvas::clear(QRect rect) {
    const QRect cleared = rect.intersected(QRect(QPoint(), screen_));
    if (cleared.isEmpty()) return;
    for (int y = cleared.top() / boxes_.factorY; y <= cleared.bottom() / boxes_.factorY; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = cleared.left() / boxes_.factorX; x <= cleared.right() / boxes_.factorX; ++x) {
            const QRect whole = box(x, y);
            const QRect gone = whole.intersected(cleared);
            const std::int64_t area = std::int64_t{whole.width()} * whole.height();
            const std::int64_t left = area - std::int64_t{gone.width()} * gone.height();
            const auto share = [&](int channel) { return static_cast<int>((channel * left + area / 2) / area); };
            const QRgb was = line[x];
            line[x] = qRgba(share(qRed(was)), share(qGreen(was)), share(qBlue(was)), share(qAlpha(was)));
        }
    }
}

struct Head {
    QSize screen;
    Palette global;
    int background = 0;
    ByteReader blocks;
};

Head ReadHead(Bytes bytes) {
    if (!StartsWith(bytes, "GIF87a") && !StartsWith(bytes, "GIF89a")) throw Error("Not a GIF file");
    ByteReader in(bytes, 6);
    const int width = in.u16();
    const int height = in.u16();
    const int flags = in.u8();
    const int background = in.u8();
    in.skip(1);
    const Palette global = ReadPalette(in, flags);
    Require(in);
    return {QSize(width, height), global, background, in};
}

// How a walk of the blocks ended.
struct WalkEnd {
    bool seen = false;  // an image of some area was met
    bool cut = false;   // the file ended first
};

// Walks the blocks of the picture, drawing them on `canvas` when there is
// one. A block of no area draws nothing and the picture goes on; a file that
// ends early ends the walk, with the block it ended in drawn as far as it goes.
WalkEnd Walk(const Head& head, Canvas* canvas) {
    WalkEnd end;
    if (head.screen.isEmpty()) return end;
    ByteReader in = head.blocks;
    Control control;
    for (;;) {
        const uchar introducer = in.u8();
        if (!in.ok()) {
            end.cut = true;
            break;
        }
        if (introducer == kTrailer) break;
        if (introducer == kExtension) {
            const uchar label = in.u8();
            ByteReader body = in;
            if (!SkipSubBlocks(in)) {
                end.cut = true;
                break;
            }
            if (label == kGraphicControl && body.u8() >= 4) {
                const int packed = body.u8();
                const int delay = body.u16();
                const int transparent = body.u8();
                control = {(packed >> 2) & 7, delay, (packed & 1) ? transparent : -1};
            }
            continue;
        }
        if (introducer != kImage) throw Error("The GIF's data does not decode");
        const std::optional<Block> block = ReadBlock(in, head.global, end.cut);
        if (!block) end.cut = true;
        if (!block || block->rect.isEmpty()) {
            if (end.cut) break;
            control = {};
            continue;
        }
        end.seen = true;
        const bool last = end.cut || control.delay > 0 || !ImageFollows(in);
        // Between images shown without a pause nothing is seen, so an image
        // that is restored away at once leaves only what its disposal does.
        const bool undone = control.disposal == kRestoreBackground || control.disposal == kRestorePrevious;
        if (canvas != nullptr) {
            if ((last || !undone) && !canvas->draw(*block, control.transparent)) break;
            if (!last && control.disposal == kRestoreBackground) canvas->clear(block->rect);
        }
        if (last) break;
        control = {};
    }
    return end;
}

QImage Background(const Head& head) {
    const auto at = 3 * static_cast<std::size_t>(head.background);
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(at + 2 < head.global.size() ? qRgb(head.global[at], head.global[at + 1], head.global[at + 2])
                                           : qRgba(0, 0, 0, 0));
    return image;
}

}  // namespace

constexpr const char* kCutShort = "The GIF's data ends too early";

GifFirstFrame::GifFirstFrame(Bytes bytes) : bytes_(bytes) {
    const Head head = ReadHead(bytes_);
    screen_ = head.screen;
    if (!screen_.isEmpty()) CheckDecodedSize(screen_);
    const WalkEnd end = Walk(head, nullptr);
    if (end.cut && !end.seen) throw Error(kCutShort);
    blank_ = !end.seen;
}

QImage GifFirstFrame::compose(QSize target, const std::stop_token& stop) const {
    const Head head = ReadHead(bytes_);
    if (blank_) return Background(head);
    Canvas canvas(screen_, target, stop);
    if (Walk(head, &canvas).cut && canvas.rowsDecoded() == 0) throw Error(kCutShort);
    return canvas.image();
}

}  // namespace platform
