// HEIC and AVIF: libavif's reading of what libheif 1.15 cannot, the limits
// on parts and memory read from the file's own boxes, and colour given as
// code points.
#include "platform/core/error.h"
#include "platform/picture/heif_picture.h"
#include "platform/picture/test_bitmaps.h"
#include "platform/picture/test_kinds.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>

namespace platform {
namespace {

using test_bitmaps::ExpectQuadrants;
using test_bitmaps::kBlue;
using test_bitmaps::kRed;
using test_bitmaps::Near;
using test_bitmaps::Quadrants;
using test_kinds::AvifDesign;
using test_kinds::WriteAvif;

PicturePtr Load(const QByteArray& bytes) {
    const PictureSource source = PictureSource::FromBytes(bytes);
    PictureSource::Reading reading = source.open();
    return LoadHeifPicture(source, reading);
}

std::string Refusal(const QByteArray& bytes) {
    try {
        Load(bytes);
    } catch (const Error& error) { return error.what(); }
    return "loaded";
}

// The quadrants as each EXIF orientation turns them upright, as irot and imir
// state it, at each depth libavif codes (libheif 1.15 fails the mirrored
// pictures deeper than 8 bits).
TEST(AvifTest, EveryTurnAtEveryDepthShowsUpright) {
    constexpr struct {
        int irot, imir;
        bool swaps;
        std::array<QRgb, 4> shown;
    } kTurns[] = {
        {0, -1, false, {kRed, test_bitmaps::kGreen, kBlue, test_bitmaps::kYellow}},
        {0, 1, false, {test_bitmaps::kGreen, kRed, test_bitmaps::kYellow, kBlue}},
        {2, -1, false, {test_bitmaps::kYellow, kBlue, test_bitmaps::kGreen, kRed}},
        {0, 0, false, {kBlue, test_bitmaps::kYellow, kRed, test_bitmaps::kGreen}},
        {1, -1, true, {test_bitmaps::kGreen, test_bitmaps::kYellow, kRed, kBlue}},
        {3, -1, true, {kBlue, kRed, test_bitmaps::kYellow, test_bitmaps::kGreen}},
        {1, 1, true, {test_bitmaps::kYellow, test_bitmaps::kGreen, kBlue, kRed}},
        {1, 0, true, {kRed, kBlue, test_bitmaps::kGreen, test_bitmaps::kYellow}},
    };
    for (const int depth : {8, 10, 12}) {
        for (const auto& turn : kTurns) {
            SCOPED_TRACE(testing::Message() << depth << " bits, irot " << turn.irot << ", imir " << turn.imir);
            AvifDesign design;
            design.depth = depth;
            design.irot = turn.irot;
            design.imir = turn.imir;
            const PicturePtr picture = Load(WriteAvif({Quadrants(QSize(64, 32))}, design));
            const QSize shown = turn.swaps ? QSize(32, 64) : QSize(64, 32);
            EXPECT_EQ(picture->naturalTwips(), QSizeF(shown * 15));
            ExpectQuadrants(picture->render(shown, {}), 16, turn.shown);
        }
    }
}

TEST(AvifTest, ASequenceWithoutAStillImageShowsItsFirstFrame) {
    QImage red(64, 32, QImage::Format_RGB32), blue(64, 32, QImage::Format_RGB32);
    red.fill(kRed);
    blue.fill(kBlue);
    const QByteArray sequence = WriteAvif({red, blue, blue});
    ASSERT_EQ(sequence.mid(8, 4), QByteArray("avis"));
    EXPECT_TRUE(Near(Load(sequence)->render(QSize(64, 32), {}).pixel(10, 10), kRed, 8));
}

// Alpha comes through premultiplied as shown: clear, half and whole.
TEST(AvifTest, AlphaShowsAsCodedAtEachLevel) {
    QImage image(48, 16, QImage::Format_ARGB32);
    for (int x = 0; x < 48; ++x)
        for (int y = 0; y < 16; ++y) image.setPixel(x, y, qRgba(200, 60, 40, std::array{0, 128, 255}[x / 16]));
    const QImage shown = Load(WriteAvif({image}))->render(QSize(48, 16), {}).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(shown.pixel(8, 8)), 0);
    EXPECT_NEAR(qAlpha(shown.pixel(24, 8)), 128, 1);
    EXPECT_TRUE(Near(shown.pixel(24, 8), qRgb(200, 60, 40), 3)) << std::hex << shown.pixel(24, 8);
    EXPECT_TRUE(Near(shown.pixel(40, 8), qRgb(200, 60, 40), 3)) << std::hex << shown.pixel(40, 8);
}

// A crop box far smaller than the coded picture: the limits come from what
// is coded, not from what is shown.
TEST(AvifTest, ACropBoxShowsItsPartOfALargerPicture) {
    QImage coded = Quadrants(QSize(64, 64)).scaled(QSize(1024, 64));
    AvifDesign design;
    design.crop = QRect(480, 16, 64, 32);  // about the middle: red and green above, blue and yellow below
    const PicturePtr picture = Load(WriteAvif({coded}, design));
    EXPECT_EQ(picture->naturalTwips(), QSizeF(64 * 15, 32 * 15));
    ExpectQuadrants(picture->render(QSize(64, 32), {}), 16);
}

// A crop box of 2^31 - 1 pixels a side (a fuzzing find): the file is shown
// whole or refused, never an overflow in the size's arithmetic.
TEST(AvifTest, ACropBoxOfTheLargestSideIsRefusedOrIgnored) {
    for (const bool asHeif : {false, true}) {
        SCOPED_TRACE(asHeif ? "libheif" : "libavif");
        try {
            const PicturePtr picture = Load(test_kinds::AvifWithLargestCropBox(asHeif));
            EXPECT_LE(picture->naturalTwips().width(), 64 * 15);
            picture->render(QSize(32, 16), {});
        } catch (const Error&) {}
    }
}

// Many parts are refused from our own reading of the boxes, before libheif
// parses them (10,000 tiles took it 11 s, 10,000 thumbnails 5 s), and so are
// more tiles than a few dozen whose bytes the file does not hold (libheif
// decodes each at about 2 ms: 4,096 tiles of 172 KB took 8 s).
TEST(HeifTest, FilesOfTooManyPartsAreRefusedAtOnce) {
    const struct {
        const char* name;
        int tiles, thumbnails;
    } cases[] = {
        {"10,000 tiles", 10000, 0}, {"10,000 thumbnails", 0, 10000}, {"4,000 tiles and 2,000 thumbnails", 4000, 2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Refusal(test_kinds::HeifOfManyParts(c.tiles, c.thumbnails)),
                  "The HEIF picture is made of too many parts");
    }
    EXPECT_EQ(Refusal(test_kinds::HeifOfManyParts(4000, 1)),
              "The HEIF picture is made of more parts than its file could hold");
    EXPECT_EQ(Refusal(test_kinds::HeifOfManyParts(33, 0)),
              "The HEIF picture is made of more parts than its file could hold");
    EXPECT_EQ(Refusal(test_kinds::HeifOfManyParts(32, 1)), "loaded");
}

// libheif decodes a tile, a layer or a thumbnail whole when it uses one,
// at the size the file states for it (fuzzing finds: 2 KB files that made
// libheif ask for 479 MB, and for petabytes).
TEST(HeifTest, APartStatingMorePixelsThanTheBoundIsRefusedAtOnce) {
    const auto withTilesStating = [](QByteArray heif, quint32 height) {
        const qsizetype tiles = heif.indexOf("ispe", heif.indexOf("ispe") + 4);  // after the grid's own
        QByteArray size;
        for (const quint32 side : {64U, height})
            for (int shift = 24; shift >= 0; shift -= 8) size.append(static_cast<char>(side >> shift));
        return heif.replace(tiles + 8, 8, size);
    };
    const QByteArray grid = test_kinds::HeifOfManyParts(4, 0);
    EXPECT_EQ(Refusal(withTilesStating(grid, 1U << 24)), "A part of the HEIF picture is too large to draw");
    EXPECT_EQ(Refusal(withTilesStating(grid, 64)), "loaded");
    const QDir testdata(QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath(QStringLiteral("testdata")));
    for (const char* name :
         {"heif-tile-stating-billions-of-pixels.heic", "heif-thumbnail-stating-billions-of-pixels.heic"}) {
        SCOPED_TRACE(name);
        QFile file(testdata.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_NE(Refusal(file.readAll()), "loaded");
    }
}

// An overlay's canvas of 8192 x 8192 fits the bound as output alone, but
// libheif holds a canvas and a copy beside it (a 496-byte file peaked at
// 674 MiB): with no thumbnail to show instead, it is refused at load.
TEST(HeifTest, AnOverlayWhoseCanvasExceedsTheBoundWithWhatLibheifHoldsIsRefused) {
    EXPECT_EQ(Refusal(test_kinds::HeifOfManyParts(1, 0, 8192, true)), "The picture is too large to draw at this size");
    EXPECT_NE(Refusal(test_kinds::HeifOfManyParts(1, 0, 2048, true)), "The picture is too large to draw at this size");
}

// The primary image's stated size (ispe) replaced, its thumbnail's kept.
QByteArray WithPrimaryClaiming(QByteArray heif, QSize stored, QSize claimed) {
    QByteArray sides, claimedSides;
    for (const int side : {stored.width(), stored.height()})
        sides += QByteArray::fromHex(QByteArray::number(side, 16).rightJustified(8, '0'));
    for (const int side : {claimed.width(), claimed.height()})
        claimedSides += QByteArray::fromHex(QByteArray::number(side, 16).rightJustified(8, '0'));
    const qsizetype at = heif.indexOf("ispe" + QByteArray(4, '\0') + sides);
    EXPECT_GT(at, 0);
    return heif.replace(at + 8, 8, claimedSides);
}

// A picture too large for the memory bound (as a phone's 200 MP) previews
// from a thumbnail that covers the size shown, and fails only at a size no
// thumbnail covers.
TEST(HeifTest, APictureBeyondTheBoundPreviewsFromItsThumbnail) {
    QImage thumbnail(64, 32, QImage::Format_RGB32);
    thumbnail.fill(kBlue);
    test_kinds::HeifDesign design;
    design.thumbnail = thumbnail;
    const QByteArray heif = WithPrimaryClaiming(test_kinds::WriteHeif(Quadrants(QSize(256, 128)), design),
                                                QSize(256, 128), QSize(20000, 10000));
    const PicturePtr picture = Load(heif);
    EXPECT_EQ(picture->naturalTwips(), QSizeF(20000 * 15, 10000 * 15));
    EXPECT_TRUE(Near(picture->render(QSize(32, 16), {}).pixel(8, 4), kBlue, 16));
    EXPECT_THROW(picture->render(QSize(128, 64), {}), Error);
    EXPECT_EQ(Refusal(WithPrimaryClaiming(test_kinds::WriteHeif(Quadrants(QSize(256, 128))), QSize(256, 128),
                                          QSize(20000, 10000))),
              "The picture is too large to draw at this size");
}

// Colour stated by nclx code points: BT.2020 with PQ is tone-mapped (a grey
// of 203 cd/m2 shows about white, not at half its level), Display P3 with PQ
// is converted with PQ, not with sRGB's curve.
TEST(AvifTest, CodePointsOtherThanSrgbAreConverted) {
    QImage grey(32, 32, QImage::Format_RGB32);
    grey.fill(qRgb(148, 148, 148));  // PQ's 203 cd/m2
    for (const int primaries : {9, 12}) {
        SCOPED_TRACE(primaries);
        AvifDesign design;
        design.primaries = primaries;
        design.transfer = 16;
        EXPECT_GE(qRed(Load(WriteAvif({grey}, design))->render(QSize(16, 16), {}).pixel(8, 8)), 245);
    }
}

}  // namespace
}  // namespace platform
