// PNG, WebP, TIFF, HEIC/HEIF, AVIF and JPEG XL: chosen by content, shown
// upright, in sRGB, and refused cleanly when broken or too large.
#include "platform/core/error.h"
#include "platform/loader/picture_loader.h"
#include "platform/picture/test_bitmaps.h"
#include "platform/picture/test_kinds.h"
#include "test_support/temp_dir.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stop_token>

namespace platform {
namespace {

using test_bitmaps::Encode;
using test_bitmaps::ExpectQuadrants;
using test_bitmaps::kBlue;
using test_bitmaps::kGreen;
using test_bitmaps::kRed;
using test_bitmaps::kYellow;
using test_bitmaps::Near;
using test_bitmaps::Quadrants;
using test_kinds::EncodeWithQt;
using test_kinds::HeifCodec;
using test_kinds::HeifDesign;
using test_kinds::WriteHeif;
using test_kinds::WriteJxl;

HeifDesign Designed(const std::function<void(HeifDesign&)>& set) {
    HeifDesign design;
    set(design);
    return design;
}

// An EXIF orientation as AVIF's irot (quarter turns anticlockwise) then
// imir (0 top and bottom, 1 left and right).
test_kinds::AvifDesign AvifTurned(int orientation) {
    constexpr struct {
        int irot, imir;
    } kAsBoxes[] = {{0, -1}, {0, 1}, {2, -1}, {0, 0}, {3, 1}, {3, -1}, {3, 0}, {1, -1}};
    test_kinds::AvifDesign design;
    design.irot = kAsBoxes[orientation - 1].irot;
    design.imir = kAsBoxes[orientation - 1].imir;
    return design;
}

// One stored picture of each new kind, 64 x 32, stored with this orientation.
struct Sample {
    const char* kind;
    QByteArray bytes;
};

std::vector<Sample> Samples(const QImage& image, int orientation = 1) {
    return {
        {"png", EncodeWithQt(image, "png")},
        {"webp", test_kinds::WithWebpOrientation(EncodeWithQt(image, "webp"), orientation)},
        {"tiff", EncodeWithQt(image, "tiff", orientation)},
        {"heic", WriteHeif(image, Designed([&](HeifDesign& s) { s.orientation = orientation; }))},
        {"avif", test_kinds::WriteAvif({image}, AvifTurned(orientation))},
        {"jxl", WriteJxl({image}, orientation)},
    };
}

class KindsTest : public ::testing::Test {
protected:
    PicturePtr load(const QString& name, const QByteArray& bytes) { return LoadPicture(dir_.write(name, bytes)); }
    test_support::TempDir dir_;
};

TEST_F(KindsTest, EachKindPreviewsByContentWhateverItsName) {
    const QImage image = Quadrants(QSize(64, 32));
    for (const Sample& sample : Samples(image)) {
        for (const QString& name :
             {QStringLiteral("picture.") + sample.kind, QStringLiteral("%1-named.jpg").arg(sample.kind)}) {
            SCOPED_TRACE(name.toStdString());
            const PicturePtr picture = load(name, sample.bytes);
            EXPECT_EQ(picture->naturalTwips(), QSizeF(960, 480));
            ExpectQuadrants(picture->render(QSize(64, 32), {}));
            ExpectQuadrants(picture->render(QSize(16, 8), {}));
        }
    }
}

TEST_F(KindsTest, ARenderWhoseStopIsRequestedGivesUpWithANullImage) {
    std::stop_source stopped;
    stopped.request_stop();
    for (const Sample& sample : Samples(Quadrants(QSize(64, 32)), 6)) {
        SCOPED_TRACE(sample.kind);
        const PicturePtr picture = load("stopped", sample.bytes);
        EXPECT_TRUE(picture->render(QSize(16, 32), stopped.get_token()).isNull());
        EXPECT_FALSE(picture->render(QSize(16, 32), {}).isNull());
    }
}

// The stored quadrants red, green / blue, yellow as each orientation shows them.
struct Turn {
    int orientation;
    std::array<QRgb, 4> shown;
};
const Turn kTurns[] = {
    {1, {kRed, kGreen, kBlue, kYellow}}, {2, {kGreen, kRed, kYellow, kBlue}}, {3, {kYellow, kBlue, kGreen, kRed}},
    {4, {kBlue, kYellow, kRed, kGreen}}, {5, {kRed, kBlue, kGreen, kYellow}}, {6, {kBlue, kRed, kYellow, kGreen}},
    {7, {kYellow, kGreen, kBlue, kRed}}, {8, {kGreen, kYellow, kRed, kBlue}},
};

QSizeF ShownTwips(QSize stored, int orientation) {
    const QSizeF twips(stored.width() * 15.0, stored.height() * 15.0);
    return orientation >= 5 ? twips.transposed() : twips;
}

TEST_F(KindsTest, JpegShowsEachOfTheEightOrientationsUpright) {
    const QSize stored(64, 32);
    const QByteArray jpeg = Encode(Quadrants(stored), "JPEG");
    for (const Turn& turn : kTurns) {
        SCOPED_TRACE(turn.orientation);
        const PicturePtr picture = load("photo.jpg", test_kinds::WithJpegOrientation(jpeg, turn.orientation));
        const QSizeF twips = ShownTwips(stored, turn.orientation);
        EXPECT_EQ(picture->naturalTwips(), twips);
        const QSize shown = (twips / 15).toSize();
        const QImage preview = picture->render(shown / 2, {});
        EXPECT_EQ(preview.size(), shown / 2);
        ExpectQuadrants(preview, 40, turn.shown);
    }
}

TEST_F(KindsTest, EveryOtherKindThatCarriesAnOrientationShowsUpright) {
    const QSize stored(64, 32);
    const Turn& rotated = kTurns[5];  // 6: the sensor held upright, turned a quarter clockwise
    for (const Sample& sample : Samples(Quadrants(stored), rotated.orientation)) {
        if (sample.kind == std::string("png")) continue;  // PNG carries no orientation
        SCOPED_TRACE(sample.kind);
        const PicturePtr picture = load("rotated", sample.bytes);
        EXPECT_EQ(picture->naturalTwips(), QSizeF(480, 960));
        ExpectQuadrants(picture->render(QSize(32, 64), {}), 40, rotated.shown);
        ExpectQuadrants(picture->render(QSize(8, 16), {}), 40, rotated.shown);
    }
}

// Pure red of Display P3 lies outside sRGB and clips to sRGB's own red, so a
// red within both gamuts shows whether the conversion happened at all.
TEST_F(KindsTest, ColoursTaggedDisplayP3ShowInSrgbAsQtConvertsThem) {
    const QColorSpace p3(QColorSpace::DisplayP3);
    const QColorTransform toSrgb = p3.transformationToColorSpace(QColorSpace::SRgb);
    const QRgb brick = qRgb(200, 60, 40);
    ASSERT_FALSE(Near(toSrgb.map(brick), brick, 8));
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(brick);
    image.fill(kRed);
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x) image.setPixel(x, y, brick);
    QImage tagged = image;
    tagged.setColorSpace(p3);
    const struct {
        const char* kind;
        QByteArray bytes;
        int tolerance;
    } cases[] = {
        {"png", EncodeWithQt(tagged, "png"), 2},
        {"webp", EncodeWithQt(tagged, "webp"), 8},
        {"tiff", EncodeWithQt(tagged, "tiff"), 2},
        {"jpeg", EncodeWithQt(tagged, "jpeg"), 8},
        {"heic", WriteHeif(image, Designed([&](HeifDesign& s) { s.iccProfile = p3.iccProfile(); })), 8},
        {"jxl", WriteJxl({image}, 1, p3.iccProfile()), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QImage shown = load("p3", c.bytes)->render(QSize(64, 32), {});
        EXPECT_TRUE(Near(shown.pixel(48, 16), toSrgb.map(brick), c.tolerance)) << std::hex << shown.pixel(48, 16);
        EXPECT_TRUE(Near(shown.pixel(16, 16), toSrgb.map(kRed), c.tolerance)) << std::hex << shown.pixel(16, 16);
    }
}

TEST_F(KindsTest, AProfileQtCannotUseIsIgnored) {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(qRgb(200, 60, 40));
    const QByteArray heif = WriteHeif(image, Designed([](HeifDesign& s) { s.iccProfile = QByteArray(200, '\x5A'); }));
    EXPECT_TRUE(Near(load("junk-profile.heic", heif)->render(QSize(16, 16), {}).pixel(8, 8), qRgb(200, 60, 40), 8));
}

// Multi-image files show their first image, HEIF collections their primary one.
// (libheif 1.15 writes no AVIF sequences; one reads through the same primary
// image as a HEIF collection.)
TEST_F(KindsTest, MultiImageFilesShowTheirFirstOrPrimaryImage) {
    const QImage first = Quadrants(QSize(32, 16));
    QImage other(32, 16, QImage::Format_RGB32);
    other.fill(kBlue);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"two-pages.tif", test_kinds::WriteTiffPages({first, other})},
        {"two-frames.jxl", WriteJxl({first, other})},
        {"two-frames.webp", test_kinds::AnimatedWebp({first, other})},
        {"primary-last.heic", WriteHeif(first, Designed([&](HeifDesign& s) { s.otherImages = {other}; }))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PicturePtr picture = load(c.name, c.bytes);
        EXPECT_EQ(picture->naturalTwips(), QSizeF(480, 240));
        ExpectQuadrants(picture->render(QSize(32, 16), {}));
    }
}

// A thumbnail that covers the size shown spares decoding the whole image.
TEST_F(KindsTest, HeifPreviewsFromAThumbnailThatCoversTheSizeShown) {
    QImage thumbnail(64, 32, QImage::Format_RGB32);
    thumbnail.fill(kBlue);
    const PicturePtr picture =
        load("with-thumbnail.heic",
             WriteHeif(Quadrants(QSize(256, 128)), Designed([&](HeifDesign& s) { s.thumbnail = thumbnail; })));
    EXPECT_EQ(picture->naturalTwips(), QSizeF(3840, 1920));
    EXPECT_TRUE(Near(picture->render(QSize(32, 16), {}).pixel(8, 4), kBlue));
    ExpectQuadrants(picture->render(QSize(128, 64), {}));
}

// Tiles on the quadrants' edges: a tile out of place shows a wrong colour.
TEST_F(KindsTest, AGridHeifShowsEachTileInItsPlace) {
    const PicturePtr picture = load("grid.heic", test_kinds::WriteHeifGrid(Quadrants(QSize(128, 128)), QSize(64, 64)));
    EXPECT_EQ(picture->naturalTwips(), QSizeF(1920, 1920));
    ExpectQuadrants(picture->render(QSize(128, 128), {}));
    ExpectQuadrants(picture->render(QSize(32, 32), {}));
}

TEST_F(KindsTest, DamagedFilesOfEachKindFailCleanlyOrRenderAtTheSizeAsked) {
    int loaded = 0;
    int refused = 0;
    for (const Sample& sample : Samples(Quadrants(QSize(64, 32)), 6)) {
        SCOPED_TRACE(sample.kind);
        const QByteArray& bytes = sample.bytes;
        std::vector<QByteArray> damaged;
        for (qsizetype cut : {qsizetype{8}, qsizetype{16}, qsizetype{40}, bytes.size() / 2, bytes.size() - 4})
            damaged.push_back(bytes.left(cut));
        for (qsizetype at = 4; at < bytes.size(); at += std::max<qsizetype>(1, bytes.size() / 40)) {
            QByteArray scribbled = bytes;
            scribbled[at] = static_cast<char>(~scribbled[at]);
            damaged.push_back(scribbled);
        }
        for (const QByteArray& bad : damaged) {
            try {
                EXPECT_EQ(load("damaged", bad)->render(QSize(7, 5), {}).size(), QSize(7, 5));
                ++loaded;
            } catch (const Error&) { ++refused; }
        }
        EXPECT_THROW(load("half", bytes.left(bytes.size() / 2))->render(QSize(7, 5), {}), Error);
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

// Text says nothing of how a PNG looks, and Qt's reader unpacks and keeps
// all of it: 24 compressed texts of 7.9 MB each, one of them after the pixels,
// in a file of a few hundred KB.
TEST_F(KindsTest, APngsTextIsPassedOverWhereverItLies) {
    const QByteArray packed = qCompress(QByteArray(7'900'000, 'a'), 9).mid(4);  // past Qt's length: zlib data
    const auto text = [&](int i) {
        return test_bitmaps::PngChunk("zTXt", "k" + QByteArray::number(i) + '\0' + '\0' + packed);
    };
    QByteArray png = Encode(Quadrants(QSize(64, 32)), "PNG");
    png.insert(png.indexOf("IEND") - 4, text(0));
    for (int i = 1; i < 24; ++i) png.insert(png.indexOf("IDAT") - 4, text(i));
    ExpectQuadrants(load("texts.png", png)->render(QSize(64, 32), {}));
}

// A PNG whose header claims 30000 x 30000 pixels.
QByteArray HugePng() {
    QByteArray png = EncodeWithQt(Quadrants(QSize(16, 16)), "png");
    const char side[] = {0, 0, 0x75, 0x30};
    const qsizetype ihdr = png.indexOf("IHDR");
    return png.replace(ihdr + 4, 4, side, 4).replace(ihdr + 8, 4, side, 4);
}

TEST_F(KindsTest, AHeaderClaimingAHugePictureIsRefusedBeforeDecoding) {
    const struct {
        const char* name;
        QByteArray bytes;
    } bombs[] = {
        {"huge.png", HugePng()},
        {"huge.tif", test_kinds::WriteTiffPages({Quadrants(QSize(16, 16))}, QSize(30000, 30000))},
        {"huge.webp", test_kinds::HugeLosslessWebp()},
        {"huge.heic", test_kinds::WithHeifSize(WriteHeif(Quadrants(QSize(64, 32))), 30000, 30000)},
        {"huge.avif", test_kinds::WithHeifSize(WriteHeif(Quadrants(QSize(64, 32)),
                                                         Designed([](HeifDesign& s) { s.codec = HeifCodec::Av1; })),
                                               30000, 30000)},
        {"huge.jxl", test_kinds::JxlHeaderClaiming(30000)},
    };
    for (const auto& bomb : bombs) EXPECT_THROW(load(bomb.name, bomb.bytes), Error) << bomb.name;
}

// Found by fuzzing, each refused when loading:
// - its grid states 31084 x 25454 pixels where its image says 64 x 64, and
//   libheif would allocate the grid's size;
// - its primary image is made of an item of an unknown kind, of an item
//   listed in a box that is no item entry, or its references overrun their
//   box; or the file holds two meta boxes (one giving two items one number):
//   on each libheif aborts the program when decoding.
TEST_F(KindsTest, HeifFilesLibheifCannotTakeApartAreRefusedWhenLoading) {
    for (const char* name :
         {"heif-grid-larger-than-its-image.heic", "heif-derived-image-of-an-unknown-item-type.heic",
          "heif-identity-of-an-item-listed-in-no-entry-box.heic", "heif-reference-larger-than-its-box.heic",
          "heif-two-meta-boxes.heic", "heif-two-meta-boxes-one-number-for-two-items.heic"}) {
        const QString fixture =
            QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath(QStringLiteral("../picture/testdata/") + name);
        ASSERT_TRUE(QFileInfo::exists(fixture)) << name;
        EXPECT_THROW(LoadPicture(fixture), Error) << name;
    }
    EXPECT_NO_THROW(load("small-grid.heic", WriteHeif(Quadrants(QSize(64, 32))))->render(QSize(16, 8), {}));
}

}  // namespace
}  // namespace platform
