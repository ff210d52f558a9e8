#include "platform/core/error.h"
#include "platform/picture/gif_decode.h"
#include "platform/picture/test_bitmaps.h"

#include <gtest/gtest.h>

#include <algorithm>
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

QImage Decode(const QByteArray& bytes) { return DecodeGif(BytesOf(bytes)); }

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

TEST(GifFirstFrame, ACutBeforeThePictureIsWholeFailsAndACutAfterItDoesNot) {
    const QByteArray gif =
        WriteGifBlocks(QSize(4, 2), kPalette, {Fill({0, 0, 4, 2}, 0, 0, 10), Fill({0, 0, 4, 2}, 1, 0, 10)});
    const qsizetype secondControl = gif.lastIndexOf("\x21\xF9");
    EXPECT_EQ(Decode(gif.left(secondControl + 12)).pixel(3, 1), kRed);
    EXPECT_THROW(Decode(gif.left(secondControl - 3)), Error);
    EXPECT_THROW(Decode(gif.left(13)), Error);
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
