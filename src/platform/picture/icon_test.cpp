#include "platform/core/error.h"
#include "platform/picture/icon_picture.h"
#include "platform/picture/test_bitmaps.h"
#include "platform/picture/test_png.h"

#include <gtest/gtest.h>

#include <stop_token>
#include <vector>

namespace platform {
namespace {

using test_bitmaps::Broken;
using test_bitmaps::IconDib;
using test_bitmaps::IconImage;
using test_bitmaps::IconPng;
using test_bitmaps::Put32;
using test_bitmaps::WriteIcon;
using test_bitmaps::WriteIconOfOneImage;

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// Directory fields of the n-th entry.
qsizetype LengthField(int entry) { return 6 + 16 * entry + 8; }
qsizetype OffsetField(int entry) { return 6 + 16 * entry + 12; }

QByteArray WithField(QByteArray icon, qsizetype at, std::int64_t value) {
    QByteArray field;
    Put32(field, value);
    return icon.replace(at, 4, field);
}

QImage Shown(const QByteArray& icon) {
    const PicturePtr picture = LoadIconPicture(icon, {});
    const QSizeF twips = picture->naturalTwips();
    return picture->render(QSize(static_cast<int>(twips.width() / 15), static_cast<int>(twips.height() / 15)), {});
}

TEST(IconEntries, AnEntryThatClaimsTooFewBytesIsReadToTheEndOfItsImage) {
    const struct {
        const char* name;
        QByteArray icon;
    } cases[] = {
        {"cursor-claims-only-its-header.cur", WithField(WriteIcon(2, {IconDib(32, kRed)}), LengthField(0), 40)},
        {"icon-claims-one-byte.ico", WithField(WriteIcon(1, {IconDib(16, kRed, 8)}), LengthField(0), 1)},
        {"png-claims-its-signature.ico", WithField(WriteIcon(1, {IconPng(16, kRed)}), LengthField(0), 8)},
    };
    for (const auto& c : cases) {
        const QImage image = Shown(c.icon);
        EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), kRed) << c.name;
    }
}

TEST(IconEntries, AnEntryThatDoesNotDecodeGivesWayToTheNextBest) {
    const struct {
        const char* name;
        QByteArray icon;
        int side;
    } cases[] = {
        {"largest-dib-broken.ico", WriteIcon(1, {Broken(IconDib(48, kBlue)), IconDib(16, kRed)}), 16},
        {"largest-png-broken.ico", WriteIcon(1, {IconDib(16, kRed), Broken(IconPng(64, kBlue))}), 16},
        {"largest-past-the-end.ico",
         WithField(WriteIcon(1, {IconDib(16, kRed), IconDib(32, kBlue)}), OffsetField(1), 1 << 20), 16},
    };
    for (const auto& c : cases) {
        const QImage image = Shown(c.icon);
        EXPECT_EQ(image.size(), QSize(c.side, c.side)) << c.name;
        EXPECT_EQ(image.pixel(0, 0), kRed) << c.name;
    }
}

// However many bytes a broken entry claims, the others are still tried.
TEST(IconEntries, ABrokenEntryClaimingMostOfTheFileGivesWayToTheNextBest) {
    QByteArray icon = WriteIcon(1, {Broken(IconPng(64, kBlue)), IconDib(16, kRed)});
    const auto offset = static_cast<std::int64_t>(ByteReader(BytesOf(icon), OffsetField(0)).u32());
    icon = WithField(icon, LengthField(0), icon.size() - offset);
    const QImage image = Shown(icon);
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(image.pixel(0, 0), kRed);
}

// An entry cut short shows the rows it holds (a bitmap keeps its bottom row
// first), the rest transparent, with its mask or without; one that holds no
// row gives way to the next, or fails.
TEST(IconEntries, AnEntryCutShortShowsTheRowsItHolds) {
    for (const int bits : {32, 8}) {
        SCOPED_TRACE(bits);
        const QByteArray whole = WriteIcon(1, {IconDib(32, kRed, bits)});
        const int rowBytes = 32 * bits / 8, maskBytes = 4 * 32;
        const QImage image = Shown(whole.chopped(maskBytes + 16 * rowBytes));
        ASSERT_EQ(image.size(), QSize(32, 32));
        EXPECT_EQ(image.pixel(5, 31), kRed);
        EXPECT_EQ(image.pixel(5, 16), kRed);
        EXPECT_EQ(qAlpha(image.pixel(5, 15)), 0);
        EXPECT_EQ(qAlpha(image.pixel(5, 0)), 0);
        EXPECT_THROW(LoadIconPicture(whole.chopped(maskBytes + 32 * rowBytes - rowBytes / 2), {}), Error);
    }
}

TEST(IconEntries, AnIconFailsOnlyWhenNoEntryDecodes) {
    EXPECT_THROW(LoadIconPicture(WriteIcon(1, {Broken(IconDib(16, kRed)), Broken(IconPng(32, kBlue))}), {}), Error);
}

// Qt's reader would unpack each compressed text, 8 MB apiece.
TEST(IconEntries, APngWhoseTextUnpacksToGigabytesShows) {
    const QImage image = Shown(WriteIcon(1, {test_bitmaps::IconPngWithTextBomb(16, kRed, 200)}));
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(image.pixel(8, 8), kRed);
}

// Thousands of entries into the same bytes cost what those bytes cost once:
// a PNG of many chunks is measured, and broken data is tried, a few times at
// most.
TEST(IconEntries, ThousandsOfEntriesIntoTheSameImageShowItOrFailAtOnce) {
    const QImage image = Shown(WriteIconOfOneImage(20000, IconPng(16, kRed, 5000)));
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(image.pixel(15, 15), kRed);
    EXPECT_THROW(LoadIconPicture(WriteIconOfOneImage(65535, Broken(IconDib(256, kBlue))), {}), Error);
}

// A 2 x 1 PNG entry, red then a dull red, with these chunks before its pixels.
QByteArray IconOfPngWith(const std::vector<QByteArray>& chunks) {
    test_png::PngDesign design;
    design.width = 2;
    design.height = 1;
    design.sample = [](int x, int, int c) { return c == 0 ? (x == 0 ? 255U : 200U) : (x == 0 ? 0U : 100U); };
    design.extraChunks = chunks;
    return WriteIcon(1, {IconImage{test_png::WritePng(design), 2, 1}});
}

// A PNG entry shows as a PNG file does: turned as its eXIf says, in the
// colours its colour chunks say (a red of Display P3 is redder than sRGB
// can show), and its load stops when asked to.
TEST(IconEntries, APngEntryShowsAsAPngFileDoes) {
    const QImage turned = Shown(IconOfPngWith({test_bitmaps::PngChunk("eXIf", test_png::ExifOrientation(6))}));
    ASSERT_EQ(turned.size(), QSize(1, 2));
    EXPECT_EQ(turned.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(turned.pixel(0, 1), qRgb(200, 100, 100));

    const QImage wide = Shown(IconOfPngWith({test_bitmaps::PngChunk("cICP", QByteArray("\x0C\x0D\x00\x01", 4))}));
    ASSERT_EQ(wide.size(), QSize(2, 1));
    EXPECT_LT(qGreen(wide.pixel(1, 0)), 97);

    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(LoadIconPicture(IconOfPngWith({}), stop.get_token()), Error);
}

}  // namespace
}  // namespace platform
