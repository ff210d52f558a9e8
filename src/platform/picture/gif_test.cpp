#include "platform/core/error.h"
#include "platform/picture/gif_decode.h"
#include "platform/picture/test_bitmaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace platform {
namespace {

using test_bitmaps::GifBlock;
using test_bitmaps::WriteGifBlocks;

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kNone = qRgba(0, 0, 0, 0);
const std::vector<QRgb> kPalette{kRed, kGreen, kBlue, kWhite};

GifBlock Fill(QRect rect, int index, int disposal = 0, int delay = 0) {
    return {rect, [index](int, int) { return index; }, disposal, delay};
}

QImage Decode(const QByteArray& bytes) {
    const GifFirstFrame frame(BytesOf(bytes));
    return frame.compose(frame.size(), {});
}

struct Expect {
    QPoint at;
    QRgb colour;
};

// What a GIF shows before its animation starts, block by block.
TEST(GifFirstFrame, ComposesTheBlocksUpToTheFirstDelay) {
    const QSize screen(4, 2);
    GifBlock leftHalfSeeThrough{QRect(0, 0, 2, 2), [](int x, int) { return x == 0 ? 3 : 2; }};
    leftHalfSeeThrough.transparent = 3;
    const struct {
        const char* name;
        std::vector<GifBlock> blocks;
        std::vector<Expect> expected;
    } cases[] = {
        {"tiles-without-delay", {Fill({0, 0, 2, 2}, 0), Fill({2, 0, 2, 2}, 2)}, {{{0, 0}, kRed}, {{3, 1}, kBlue}}},
        {"stops-at-the-first-delay",
         {Fill({0, 0, 4, 2}, 0, 0, 10), Fill({0, 0, 4, 2}, 1)},
         {{{0, 0}, kRed}, {{3, 1}, kRed}}},
        {"uncovered-is-transparent", {Fill({1, 0, 2, 1}, 1)}, {{{0, 0}, kNone}, {{1, 0}, kGreen}, {{3, 1}, kNone}}},
        {"transparent-index-keeps-what-is-below",
         {Fill({0, 0, 4, 2}, 0), leftHalfSeeThrough},
         {{{0, 0}, kRed}, {{1, 0}, kBlue}, {{2, 0}, kRed}}},
        {"restore-to-background-clears-its-area",
         {Fill({0, 0, 4, 2}, 0), Fill({2, 0, 2, 2}, 2, 2), Fill({0, 0, 1, 1}, 1)},
         {{{0, 0}, kGreen}, {{1, 0}, kRed}, {{3, 1}, kNone}}},
        {"restore-to-previous-undoes-its-block",
         {Fill({0, 0, 4, 2}, 0), Fill({0, 0, 4, 2}, 2, 3), Fill({0, 0, 1, 1}, 1)},
         {{{0, 0}, kGreen}, {{3, 1}, kRed}}},
        {"the-last-block-stays-whatever-its-disposal",
         {Fill({0, 0, 4, 2}, 0), Fill({2, 0, 2, 2}, 2, 3)},
         {{{0, 0}, kRed}, {{3, 1}, kBlue}}},
        {"a-block-past-the-screen-is-clipped", {Fill({2, 1, 9, 9}, 1)}, {{{2, 1}, kGreen}, {{3, 1}, kGreen}}},
    };
    for (const auto& c : cases) {
        const QImage image = Decode(WriteGifBlocks(screen, kPalette, c.blocks));
        ASSERT_EQ(image.size(), screen) << c.name;
        // The format Qt's smooth scaler works in: any other and it first
        // copies the whole screen, twice the memory of a large GIF.
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied) << c.name;
        for (const Expect& e : c.expected)
            EXPECT_EQ(image.pixel(e.at), e.colour) << c.name << " at " << e.at.x() << "," << e.at.y();
    }
}

// Data as encoders write a flat area: codes up to 12 bits wide standing for
// thousands of pixels each, the table cleared when full.
TEST(GifFirstFrame, CodesOfAFullTableDecodeEveryPixel) {
    const QSize screen(4000, 2200);  // more pixels than one table's codes stand for
    GifBlock flat = Fill(QRect(QPoint(), screen), 0);
    flat.data = test_bitmaps::FlatGifPixels(std::int64_t{screen.width()} * screen.height(), 2);
    const QImage image = Decode(WriteGifBlocks(screen, kPalette, {flat}));
    ASSERT_EQ(image.size(), screen);
    std::int64_t others = 0;
    for (int y = 0; y < screen.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        others += std::count_if(line, line + screen.width(), [](QRgb p) { return p != kBlue; });
    }
    EXPECT_EQ(others, 0);
}

// Enough pixels for the table to fill: earlier strings, a string the table
// is about to define, and a full table kept without a clear all come up.
TEST(GifFirstFrame, EveryIndexDecodesAsEncoded) {
    const QSize screen(300, 200);
    const auto index = [&](int x, int y) {  // scattered, so strings stay short and codes many
        std::uint32_t v = static_cast<std::uint32_t>(y * screen.width() + x) * 2654435761u;
        v ^= v >> 15;
        v *= 2246822519u;
        v ^= v >> 13;
        return static_cast<int>(v >> 30);
    };
    const QImage image = Decode(WriteGifBlocks(screen, kPalette, {{QRect(QPoint(), screen), index}}));
    int wrong = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            wrong += image.pixel(x, y) != kPalette[static_cast<std::size_t>(index(x, y))] ? 1 : 0;
    EXPECT_EQ(wrong, 0);
}

// A box's premultiplied channels averaged, rounded to nearest.
QRgb BoxMean(const QImage& image, QRect box) {
    std::array<std::int64_t, 4> sums{};
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
            sums[0] += qRed(p);
            sums[1] += qGreen(p);
            sums[2] += qBlue(p);
            sums[3] += qAlpha(p);
        }
    const std::int64_t n = std::int64_t{box.width()} * box.height();
    const auto mean = [&](std::size_t i) { return static_cast<int>((sums[i] + n / 2) / n); };
    return qRgba(mean(0), mean(1), mean(2), mean(3));
}

// Composed at a smaller size, each pixel is its box of the whole picture
// averaged: blocks that cover boxes in part, see-through pixels, an area
// cleared and an interlaced block, each over boxes of one colour.
TEST(GifFirstFrame, ComposedSmallerEachPixelIsItsBoxAveraged) {
    const QSize screen(9, 7);
    GifBlock seeThrough{QRect(1, 1, 4, 3), [](int x, int y) { return (x + y) % 3 == 0 ? 3 : 1 + (x + y) % 2; }};
    seeThrough.transparent = 3;
    seeThrough.interlaced = true;
    const QByteArray gif = WriteGifBlocks(
        screen, kPalette, {Fill({0, 0, 9, 7}, 0), seeThrough, Fill({6, 0, 2, 2}, 2, 2), Fill({6, 4, 1, 1}, 1)});
    const QImage whole = Decode(gif);
    const GifFirstFrame frame(BytesOf(gif));
    const QImage shrunk = frame.compose(QSize(4, 3), {});
    ASSERT_EQ(shrunk.size(), QSize(5, 4));  // boxes of 2 x 2, the last row and column cut short
    for (int y = 0; y < shrunk.height(); ++y)
        for (int x = 0; x < shrunk.width(); ++x) {
            const QRect box = QRect(2 * x, 2 * y, 2, 2).intersected(QRect(QPoint(), screen));
            EXPECT_EQ(reinterpret_cast<const QRgb*>(shrunk.constScanLine(y))[x], BoxMean(whole, box)) << x << "," << y;
        }
}

// Hostile files: a block claiming far more rows than the screen shows, and
// blocks drawn over the whole screen again and again. Each composes quickly,
// to what the first screens' worth of pixels drew.
TEST(GifFirstFrame, WorkIsBoundedByWhatIsShown) {
    const auto flat = [](QRect rect, int index, int transparent) {
        GifBlock block = Fill(rect, index);
        block.data = test_bitmaps::FlatGifPixels(std::int64_t{rect.width()} * rect.height(), index);
        block.transparent = transparent;
        return block;
    };
    const QRect big(0, 0, 4096, 4096);
    const struct {
        const char* name;
        QSize screen;
        std::vector<GifBlock> blocks;
        QRgb expected;
    } cases[] = {
        {"block-far-past-the-screen", {16, 16}, {flat({0, 0, 65535, 65535}, 1, -1)}, kGreen},
        {"screen-redrawn-past-the-budget", big.size(), {flat(big, 0, 3), flat(big, 1, 3), flat(big, 2, 3)}, kGreen},
    };
    for (const auto& c : cases) {
        const QByteArray gif = WriteGifBlocks(c.screen, kPalette, c.blocks);
        const GifFirstFrame frame(BytesOf(gif));
        const QImage image = frame.compose(QSize(16, 16), {});
        ASSERT_EQ(image.size(), QSize(16, 16)) << c.name;
        EXPECT_EQ(image.pixel(0, 0), c.expected) << c.name;
        EXPECT_EQ(image.pixel(15, 15), c.expected) << c.name;
    }
}

TEST(GifFirstFrame, AStoppedComposeGivesNothing) {
    const QByteArray gif = WriteGifBlocks(QSize(4, 2), kPalette, {Fill({0, 0, 4, 2}, 0)});
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_TRUE(GifFirstFrame(BytesOf(gif)).compose(QSize(4, 2), stopped.get_token()).isNull());
}

TEST(GifFirstFrame, InterlacedRowsLandInPlace) {
    GifBlock rows{QRect(0, 0, 1, 9), [](int, int y) { return y % 3; }};
    rows.interlaced = true;
    const QImage image = Decode(WriteGifBlocks(QSize(1, 9), kPalette, {rows}));
    for (int y = 0; y < 9; ++y) EXPECT_EQ(image.pixel(0, y), kPalette[static_cast<std::size_t>(y % 3)]) << y;
}

// Nothing to draw is an empty picture of the background, not a failure.
TEST(GifFirstFrame, NoAreaOrNoImageGivesOnePixelOfBackground) {
    const struct {
        const char* name;
        QSize screen;
        std::vector<GifBlock> blocks;
    } cases[] = {
        {"zero-width-screen", {0, 5}, {Fill({0, 0, 1, 1}, 0)}},
        {"zero-height-image", {4, 2}, {Fill({0, 0, 4, 0}, 0)}},
        {"no-image-before-the-trailer", {4, 2}, {}},
    };
    for (const auto& c : cases) {
        const QImage image = Decode(WriteGifBlocks(c.screen, kPalette, c.blocks, 2));
        EXPECT_EQ(image.size(), QSize(1, 1)) << c.name;
        EXPECT_EQ(image.pixel(0, 0), kBlue) << c.name;
    }
}

// A file that ends early shows the rows its data gives, transparent after
// them; one that gives no row fails.
TEST(GifFirstFrame, ACutFileShowsTheRowsItHolds) {
    const QByteArray gif =
        WriteGifBlocks(QSize(4, 2), kPalette, {Fill({0, 0, 4, 2}, 0, 0, 10), Fill({0, 0, 4, 2}, 1, 0, 10)});
    const qsizetype secondControl = gif.lastIndexOf("\x21\xF9");
    EXPECT_EQ(Decode(gif.left(secondControl + 12)).pixel(3, 1), kRed);

    const GifBlock scattered{QRect(0, 0, 40, 40), [](int x, int y) { return (x * 7 + y * 13) % 4; }};
    const QByteArray big = WriteGifBlocks(QSize(40, 40), kPalette, {scattered});
    const qsizetype data = big.indexOf('\x2C') + 10;
    const QImage half = Decode(big.left((data + big.size()) / 2));
    ASSERT_EQ(half.size(), QSize(40, 40));
    for (const int x : {0, 17, 39}) EXPECT_EQ(half.pixel(x, 0), kPalette[static_cast<std::size_t>(x * 7 % 4)]) << x;
    EXPECT_EQ(half.pixel(20, 39), kNone);

    EXPECT_THROW(Decode(big.left(data + 4)), Error);  // not one row
    EXPECT_THROW(Decode(big.left(data - 3)), Error);  // inside the first block's descriptor
    EXPECT_THROW(Decode(gif.left(13)), Error);
}

// The GIF with the data of its blocks of no area left out, as some writers do.
QByteArray WithoutDataOfEmptyBlocks(QByteArray gif) {
    qsizetype at = 13 + 12;  // the header and the four colours of the writer's table
    while (at < gif.size() && gif[at] != '\x3B') {
        const auto skipSubBlocks = [&](qsizetype from) {
            while (gif[from] != 0) from += 1 + static_cast<uchar>(gif[from]);
            return from + 1;
        };
        if (gif[at] == '\x21') {
            at = skipSubBlocks(at + 2);
            continue;
        }
        const int width = static_cast<uchar>(gif[at + 5]) | static_cast<uchar>(gif[at + 6]) << 8;
        const int height = static_cast<uchar>(gif[at + 7]) | static_cast<uchar>(gif[at + 8]) << 8;
        const qsizetype data = at + 10, end = skipSubBlocks(data + 1);
        if (width == 0 || height == 0) {
            gif.remove(data, end - data);
            at = data;
        } else {
            at = end;
        }
    }
    return gif;
}

// A block of no area draws nothing, whatever its delay, and the picture goes
// on, with its data or without.
TEST(GifFirstFrame, ABlockOfNoAreaDrawsNothingAndThePictureGoesOn) {
    const QByteArray gif = WriteGifBlocks(
        QSize(4, 2), kPalette,
        {Fill({0, 0, 0, 2}, 1, 0, 10), Fill({0, 0, 4, 1}, 0), Fill({1, 1, 3, 0}, 1, 0, 10), Fill({0, 1, 4, 1}, 2)});
    const QByteArray withoutData = WithoutDataOfEmptyBlocks(gif);
    ASSERT_LT(withoutData.size(), gif.size());
    for (const QByteArray& file : {gif, withoutData}) {
        const QImage image = Decode(file);
        ASSERT_EQ(image.size(), QSize(4, 2));
        EXPECT_EQ(image.pixel(0, 0), kRed);
        EXPECT_EQ(image.pixel(3, 1), kBlue);
    }
}

// A corrupt code stream draws what it gave before the fault.
TEST(GifFirstFrame, CodesThatCannotBeRightEndTheImage) {
    QByteArray gif = WriteGifBlocks(QSize(4, 1), kPalette, {Fill({0, 0, 4, 1}, 1)});
    const qsizetype data = gif.indexOf('\x2C') + 10;
    ASSERT_EQ(gif[data], '\2');
    gif[data + 2] = static_cast<char>(0xFF);  // the first code is 7, which no table holds yet
    const QImage image = Decode(gif);
    EXPECT_EQ(image.size(), QSize(4, 1));
    EXPECT_EQ(image.pixel(3, 0), kNone);
}

}  // namespace
}  // namespace platform
