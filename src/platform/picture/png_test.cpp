// PNG through libspng: every layout's pixels exactly, each pixel written,
// files cut short, colour chunks in their rank, orientation, and the files
// that cost far more than their bytes.
#include "platform/picture/png_picture.h"

#include "platform/core/error.h"
#include "platform/picture/test_bitmaps.h"
#include "platform/picture/test_pixels.h"
#include "platform/picture/test_png.h"

#include <QColorSpace>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace platform {
namespace {

using test_bitmaps::PngChunk;
using test_pixels::ExpectPixels;
using test_pixels::RenderOnDirtyHeap;
using test_png::PngDesign;
using test_png::WritePng;

PicturePtr Load(const QByteArray& png) {
    const PictureSource source = PictureSource::FromBytes(png);
    PictureSource::Reading reading = source.open();
    return LoadPngPicture(source, reading);
}

// A channel of pixel (x, y) of an 8 x 8 picture, distinct for every pixel and channel.
int Level(int x, int y, int c) { return (x * 32 + y * 4 + c * 64) & 0xFF; }

PngDesign Design(int colourType, int bitDepth, std::function<std::uint32_t(int, int, int)> sample) {
    PngDesign design;
    design.colourType = colourType;
    design.bitDepth = bitDepth;
    design.sample = std::move(sample);
    return design;
}

QByteArray Big16(int value) { return QByteArray(1, static_cast<char>(value >> 8)) + static_cast<char>(value); }

QRgb Grey(int level) { return qRgb(level, level, level); }

struct Layout {
    const char* name;
    QByteArray png;
    std::function<QRgb(int x, int y)> want;  // 0 for a transparent pixel
};

std::vector<Layout> Layouts() {
    const auto rgb8 = Design(2, 8, Level);
    const auto rgb16 = Design(2, 16, [](int x, int y, int c) { return Level(x, y, c) * 257U; });
    const auto colour = [](int x, int y) { return qRgb(Level(x, y, 0), Level(x, y, 1), Level(x, y, 2)); };
    // 16-bit RGB whose pixel (1, 1) has the transparent colour.
    PngDesign keyed16 = rgb16;
    keyed16.transparency = Big16(Level(1, 1, 0) * 257) + Big16(Level(1, 1, 1) * 257) + Big16(Level(1, 1, 2) * 257);
    // A palette of four, the second entry clear.
    PngDesign palette = Design(3, 2, [](int x, int y, int) { return static_cast<std::uint32_t>((x + y) % 4); });
    palette.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
    palette.transparency = QByteArray("\xFF\x00\xFF\xFF", 4);
    const QRgb entries[] = {qRgb(255, 0, 0), 0, qRgb(0, 0, 255), qRgb(255, 255, 0)};
    static const auto paletted = [entries](int x, int y) { return entries[(x + y) % 4]; };
    PngDesign interlaced = rgb8;
    interlaced.interlaced = true;
    PngDesign interlacedPalette = palette;
    interlacedPalette.interlaced = true;
    PngDesign greyKeyed = Design(0, 8, [](int x, int y, int) { return static_cast<std::uint32_t>(x * 32 + y); });
    greyKeyed.transparency = Big16(2 * 32 + 3);
    return {
        {"grey 1-bit", WritePng(Design(0, 1, [](int x, int y, int) { return (x + y) % 2U; })),
         [](int x, int y) { return Grey((x + y) % 2 * 255); }},
        {"grey 2-bit", WritePng(Design(0, 2, [](int x, int y, int) { return (x + y) % 4U; })),
         [](int x, int y) { return Grey((x + y) % 4 * 85); }},
        {"grey 16-bit", WritePng(Design(0, 16, [](int x, int y, int) { return (x * 32U + y) * 257; })),
         [](int x, int y) { return Grey(x * 32 + y); }},
        {"grey with a transparent level", WritePng(greyKeyed),
         [](int x, int y) { return x == 2 && y == 3 ? 0 : Grey(x * 32 + y); }},
        {"grey and alpha",
         WritePng(Design(4, 8, [](int x, int y, int c) { return c == 0 ? x * 32U : (y % 2) * 255U; })),
         [](int x, int y) { return y % 2 == 0 ? 0 : Grey(x * 32); }},
        {"rgb 8-bit", WritePng(rgb8), colour},
        {"rgb 16-bit", WritePng(rgb16), colour},
        {"rgb 16-bit with a transparent colour", WritePng(keyed16),
         [&](int x, int y) { return x == 1 && y == 1 ? 0 : colour(x, y); }},
        {"rgba 16-bit",
         WritePng(Design(6, 16, [](int x, int y, int c) { return c == 3 ? (x % 2) * 65535U : Level(x, y, c) * 257U; })),
         [&](int x, int y) { return x % 2 == 0 ? 0 : colour(x, y); }},
        {"palette with transparency", WritePng(palette), paletted},
        // Out of its place the transparency is ignored, as libpng does.
        {"palette with its transparency before the palette",
         test_png::MoveChunkBefore(WritePng(palette), "tRNS", "PLTE"),
         [](int x, int y) { return (x + y) % 4 == 1 ? qRgb(0, 255, 0) : paletted(x, y); }},
        {"interlaced rgb", WritePng(interlaced), colour},
        {"interlaced palette", WritePng(interlacedPalette), paletted},
    };
}

// Rendered over memory that held other pixels before, so a pixel the decode
// leaves unwritten shows.
TEST(PngPicture, EveryLayoutShowsExactlyItsPixels) {
    for (const Layout& layout : Layouts()) {
        SCOPED_TRACE(layout.name);
        const PicturePtr picture = Load(layout.png);
        ASSERT_EQ(picture->naturalTwips(), QSizeF(120, 120));
        ExpectPixels(RenderOnDirtyHeap(*picture, QSize(8, 8)), layout.want);
    }
}

// Each row's red its own; green noise, so the pixels take 48 KB of data
// (libspng reads them 8 KB at a time).
QByteArray Striped(bool interlaced = false) {
    PngDesign design = Design(2, 8, [](int x, int y, int c) {
        return c == 0 ? y * 4U : c == 1 ? ((x * 73856093U) ^ (y * 19349663U)) * 2654435761U >> 24 : 0U;
    });
    design.width = 256;
    design.height = 64;
    design.interlaced = interlaced;
    return WritePng(design);
}

TEST(PngPicture, AFileCutShortShowsTheRowsItHoldsAndIsTransparentBelow) {
    const QByteArray png = Striped();
    const QImage image = RenderOnDirtyHeap(*Load(png.left(png.size() / 2)), QSize(256, 64));
    int shown = 0;
    while (shown < 64 && qAlpha(image.pixel(0, shown)) == 255) ++shown;
    EXPECT_GT(shown, 10);
    EXPECT_LT(shown, 40);
    for (int y = 0; y < 64; ++y) {
        for (const int x : {0, 100, 255}) {
            const QRgb pixel = image.pixel(x, y);
            if (y < shown)
                EXPECT_EQ(qRed(pixel), y * 4) << x << "," << y;
            else
                EXPECT_EQ(pixel, 0U) << x << "," << y << ": below the rows the file holds";
        }
    }

    // Interlaced, what the first passes give shows through.
    const QByteArray interlaced = Striped(true);
    const QImage partial = Load(interlaced.left(interlaced.size() * 3 / 4))->render(QSize(256, 64), {});
    EXPECT_EQ(qRed(partial.pixel(0, 8)), 32);
    EXPECT_EQ(qAlpha(partial.pixel(255, 63)), 0);

    // A file that gives no row at all fails.
    EXPECT_THROW(Load(png.left(test_png::ChunkOffset(png, "IDAT") + 10))->render(QSize(16, 64), {}), Error);
    EXPECT_THROW(Load(png.left(test_png::ChunkOffset(png, "IDAT"))), Error);
}

// Black and white pixels shrunk are grey, as the eye sees them from afar.
TEST(PngPicture, OneBitPixelsShrinkToSmoothGrey) {
    PngDesign design = Design(0, 1, [](int x, int y, int) { return (x + y) % 2U; });
    design.width = 256;
    design.height = 256;
    const QImage image = Load(WritePng(design))->render(QSize(16, 16), {});
    for (const QPoint at : {QPoint(0, 0), QPoint(7, 9), QPoint(15, 15)})
        EXPECT_NEAR(qGreen(image.pixel(at)), 128, 2) << at.x() << "," << at.y();
}

QByteArray GammaChunk(double fileGamma) {
    const auto value = static_cast<quint32>(std::lround(fileGamma * 100000));
    QByteArray data;
    for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>(value >> shift);
    return PngChunk("gAMA", data);
}

// cICP over iCCP over sRGB over gAMA: a mid grey stays where sRGB is stated
// and is lightened where a linear gamma is; a red in Display P3 is purer in sRGB.
TEST(PngPicture, ColourChunksCountInTheirRank) {
    const QByteArray p3 = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    QByteArray iccp = "p3";
    iccp += '\0';
    iccp += '\0';
    iccp += qCompress(p3).mid(4);
    const QByteArray linear = GammaChunk(1.0);
    const QByteArray srgb = PngChunk("sRGB", QByteArray(1, '\0'));
    const QByteArray cicpSrgb = PngChunk("cICP", QByteArray("\x01\x0D\x00\x01", 4));
    const QByteArray cicpP3 = PngChunk("cICP", QByteArray("\x0C\x0D\x00\x01", 4));
    struct Case {
        const char* name;
        std::vector<QByteArray> chunks;
        bool linearGrey;  // the grey is lightened
        bool wideRed;     // the red is taken as Display P3's
    };
    const Case cases[] = {
        {"nothing", {}, false, false},
        {"linear gamma", {linear}, true, false},
        {"sRGB over the gamma", {linear, srgb}, false, false},
        {"the profile over sRGB", {srgb, PngChunk("iCCP", iccp)}, false, true},
        {"cICP over the profile", {PngChunk("iCCP", iccp), cicpSrgb}, false, false},
        {"cICP of Display P3", {cicpP3}, false, true},
        // PQ's code value 128 is about 90 cd/m2, shown lighter than sRGB's 128 as its white is 203.
        {"cICP of BT.2020 PQ", {PngChunk("cICP", QByteArray("\x09\x10\x00\x01", 4))}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngDesign design = Design(2, 8, [](int x, int, int ch) { return x == 0 ? 128U : (ch == 0 ? 200U : 100U); });
        design.width = 2;
        design.height = 1;
        design.extraChunks = c.chunks;
        const QImage image = Load(WritePng(design))->render(QSize(2, 1), {});
        EXPECT_EQ(qGreen(image.pixel(0, 0)) > 160, c.linearGrey) << qGreen(image.pixel(0, 0));
        EXPECT_EQ(qGreen(image.pixel(1, 0)) < 97, c.wideRed) << qGreen(image.pixel(1, 0));
    }
}

// A 2 x 1 picture, red then blue, turned as its eXIf says; a large block
// is read in a few reads, not a byte at a time.
TEST(PngPicture, ExifOrientationTurnsThePictureUpright) {
    for (const int padding : {0, 8 << 20}) {
        PngDesign design = Design(2, 8, [](int x, int, int c) { return c == 2 * x ? 255U : 0U; });
        design.width = 2;
        design.height = 1;
        design.extraChunks = {PngChunk("eXIf", test_png::ExifOrientation(6, padding))};
        const QByteArray png = WritePng(design);
        int reads = 0;
        const PictureSource source = PictureSource::Watched(png, [&](std::int64_t, std::int64_t) { ++reads; });
        PictureSource::Reading reading = source.open();
        const PicturePtr picture = LoadPngPicture(source, reading);
        EXPECT_LT(reads, 200);
        ASSERT_EQ(picture->naturalTwips(), QSizeF(15, 30));
        const QImage image = picture->render(QSize(1, 2), {});
        EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 255));
    }
}

// An animated PNG shows its default image, whatever its frames hold.
TEST(PngPicture, AnAnimatedPngShowsItsDefaultImage) {
    PngDesign design = Design(2, 8, [](int, int, int c) { return c == 1 ? 255U : 0U; });
    QByteArray fctl(26, '\0');
    fctl[7] = 8, fctl[11] = 8;
    design.extraChunks = {PngChunk("acTL", QByteArray("\0\0\0\x02\0\0\0\0", 8)), PngChunk("fcTL", fctl)};
    QByteArray png = WritePng(design);
    png.insert(test_png::ChunkOffset(png, "IEND"), PngChunk("fdAT", QByteArray(40, '\x7F')));
    ExpectPixels(Load(png)->render(QSize(8, 8), {}), [](int, int) { return qRgb(0, 255, 0); });
}

// A flood of empty chunks costs reads far beyond its bytes; text, however
// much it unpacks to, is passed over.
TEST(PngPicture, ChunksThatCostFarMoreThanTheirBytesAreRefusedOrPassedOver) {
    QByteArray flood = WritePng(Design(2, 8, Level));
    QByteArray empty;
    for (int i = 0; i < 200'000; ++i) empty += PngChunk("prVt", {});
    flood.insert(test_png::ChunkOffset(flood, "IDAT"), empty);
    EXPECT_THROW(Load(flood), Error);

    QByteArray texts = WritePng(Design(2, 8, Level));
    const QByteArray packed = qCompress(QByteArray(80'000'000, 'a'), 9).mid(4);
    texts.insert(test_png::ChunkOffset(texts, "IDAT"), PngChunk("zTXt", QByteArray("k\0\0", 3) + packed));
    ExpectPixels(Load(texts)->render(QSize(8, 8), {}),
                 [](int x, int y) { return qRgb(Level(x, y, 0), Level(x, y, 1), Level(x, y, 2)); });
}

TEST(PngPicture, AHeaderClaimingFarMorePixelsThanItsBytesCouldHoldIsRefused) {
    QByteArray png = WritePng(Design(2, 8, Level));
    const char side[] = {0, 0, 0x75, 0x30};  // 30000
    png.replace(16, 4, side, 4).replace(20, 4, side, 4);
    png.replace(29, 4, PngChunk("IHDR", png.mid(16, 13)).right(4));
    EXPECT_THROW(Load(png), Error);
}

}  // namespace
}  // namespace platform
