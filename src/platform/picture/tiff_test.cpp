// TIFF through libtiff: every layout's pixels exactly, each pixel written,
// files cut short, the library's messages, and the files that claim far more
// than their bytes.
#include "platform/picture/tiff_picture.h"

#include "platform/core/error.h"
#include "platform/picture/test_pixels.h"
#include "platform/picture/test_tiff.h"

#include <QLoggingCategory>
#include <QtEndian>

#include <gtest/gtest.h>

#include <tiffio.h>

#include <functional>

namespace platform {
namespace {

using test_pixels::ExpectPixels;
using test_pixels::RenderOnDirtyHeap;
using test_tiff::TiffDesign;
using test_tiff::WithTag;
using test_tiff::WriteTiff;

PicturePtr Load(const QByteArray& tiff) {
    const PictureSource source = PictureSource::FromBytes(tiff);
    PictureSource::Reading reading = source.open();
    return LoadTiffPicture(source, reading);
}

// A channel of pixel (x, y) of a 32 x 32 picture, 8 bits.
int Level(int x, int y, int c) { return (x * 8 + y * 2 + c * 64) & 0xFF; }
QRgb Colour(int x, int y) { return qRgb(Level(x, y, 0), Level(x, y, 1), Level(x, y, 2)); }

TiffDesign Rgb(int bits, const std::function<void(TiffDesign&)>& set = {}) {
    TiffDesign design;
    design.width = 32;
    design.height = 32;
    design.bits = bits;
    design.rowsPerStrip = 4;
    design.sample = [bits](int x, int y, int c) { return bits == 16 ? Level(x, y, c) * 257U : Level(x, y, c); };
    if (set) set(design);
    return design;
}

// Alpha of the last sample: clear on even columns.
void WithAlpha(TiffDesign& d, int kind) {
    d.samples = 4;
    d.alpha = kind;
    const auto colour = d.sample;
    const std::uint32_t full = d.bits == 16 ? 65535 : 255;
    d.sample = [colour, full](int x, int y, int c) { return c == 3 ? (x % 2) * full : colour(x, y, c); };
}

QRgb ClearOnEvenColumns(int x, int y) { return x % 2 == 0 ? 0 : Colour(x, y); }

TiffDesign Grey(int bits, int photometric, int compression = COMPRESSION_NONE) {
    TiffDesign design;
    design.width = 32;
    design.height = 32;
    design.samples = 1;
    design.bits = bits;
    design.photometric = photometric;
    design.compression = compression;
    design.sample = [bits](int x, int y, int) { return static_cast<std::uint32_t>((x + y) % (1 << bits)); };
    return design;
}

struct Layout {
    const char* name;
    TiffDesign design;
    std::function<QRgb(int x, int y)> want;
};

std::vector<Layout> Layouts() {
    const auto fax = [](int x, int y) { return (x + y) % 2 == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); };
    return {
        {"rgb 8-bit strips", Rgb(8), Colour},
        {"rgb 16-bit strips", Rgb(16), Colour},
        {"rgb 16-bit planar", Rgb(16, [](TiffDesign& d) { d.planar = true; }), Colour},
        {"rgba 16-bit planar strips",
         Rgb(16, [](TiffDesign& d) { d.planar = true, WithAlpha(d, EXTRASAMPLE_UNASSALPHA); }), ClearOnEvenColumns},
        {"rgba 8-bit premultiplied", Rgb(8, [](TiffDesign& d) { WithAlpha(d, EXTRASAMPLE_ASSOCALPHA); }),
         ClearOnEvenColumns},
        {"rgb 16-bit tiles, Deflate",
         Rgb(16, [](TiffDesign& d) { d.tileSide = 16, d.compression = COMPRESSION_ADOBE_DEFLATE; }), Colour},
        {"rgb 8-bit planar tiles, LZW",
         Rgb(8, [](TiffDesign& d) { d.tileSide = 16, d.planar = true, d.compression = COMPRESSION_LZW; }), Colour},
        {"BigTIFF", Rgb(8, [](TiffDesign& d) { d.bigTiff = true; }), Colour},
        {"fax group 4", Grey(1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4), fax},
        {"grey 4-bit", Grey(4, PHOTOMETRIC_MINISBLACK),
         [](int x, int y) { return qRgb((x + y) % 16 * 17, (x + y) % 16 * 17, (x + y) % 16 * 17); }},
    };
}

// Rendered over memory that held other pixels before, so a pixel the decode
// leaves unwritten shows.
TEST(TiffPicture, EveryLayoutShowsExactlyItsPixels) {
    for (const Layout& layout : Layouts()) {
        SCOPED_TRACE(layout.name);
        const PicturePtr picture = Load(WriteTiff(layout.design));
        ASSERT_EQ(picture->naturalTwips(), QSizeF(480, 480));
        ExpectPixels(RenderOnDirtyHeap(*picture, QSize(32, 32)), layout.want);
    }
}

TEST(TiffPicture, JpegCompressedStripsShowTheirColours) {
    TiffDesign design =
        Rgb(8, [](TiffDesign& d) { d.compression = COMPRESSION_JPEG, d.photometric = PHOTOMETRIC_YCBCR; });
    design.rowsPerStrip = 16;
    design.sample = [](int x, int y, int c) { return c == (x < 16) + (y < 16) ? 230U : 20U; };
    const QImage image = Load(WriteTiff(design))->render(QSize(32, 32), {});
    const auto near = [](QRgb got, QRgb want) {
        return std::abs(qRed(got) - qRed(want)) < 24 && std::abs(qGreen(got) - qGreen(want)) < 24 &&
               std::abs(qBlue(got) - qBlue(want)) < 24;
    };
    EXPECT_TRUE(near(image.pixel(24, 24), qRgb(230, 20, 20)));
    EXPECT_TRUE(near(image.pixel(8, 24), qRgb(20, 230, 20)));
    EXPECT_TRUE(near(image.pixel(8, 8), qRgb(20, 20, 230)));
}

// Damaged codes in a fax are repaired as libtiff reads them (lines cut or
// padded to their length), so the page shows whole.
TEST(TiffPicture, AFaxWithDamagedCodesShowsThePageAsLibtiffRepairsIt) {
    TiffDesign design = Grey(1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4);
    design.width = 256;
    design.height = 256;
    design.rowsPerStrip = 256;
    design.sample = [](int x, int y, int) { return static_cast<std::uint32_t>((x / 8 + y / 8) % 2); };
    QByteArray tiff = WriteTiff(design);
    for (int at = 40; at < 60; ++at) tiff[at] = static_cast<char>(tiff[at] ^ 0x5A);  // libtiff writes the data first
    const QImage image = RenderOnDirtyHeap(*Load(tiff), QSize(256, 256));
    ExpectPixels(image.copy(0, 0, 256, 1),
                 [](int x, int) { return x / 8 % 2 == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); });
    int opaque = 0;
    for (int y = 0; y < 256; ++y) opaque += qAlpha(image.pixel(100, y)) == 255 ? 1 : 0;
    EXPECT_EQ(opaque, 256);
}

// Black and white pixels shrunk are grey, as the eye sees them from afar.
TEST(TiffPicture, OneBitPixelsShrinkToSmoothGrey) {
    TiffDesign design = Grey(1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4);
    design.width = 256;
    design.height = 256;
    const QImage image = Load(WriteTiff(design))->render(QSize(16, 16), {});
    for (const QPoint at : {QPoint(0, 0), QPoint(7, 9), QPoint(15, 15)})
        EXPECT_NEAR(qGreen(image.pixel(at)), 128, 2) << at.x() << "," << at.y();
}

TEST(TiffPicture, AFileCutShortShowsTheStripsItHoldsAndIsTransparentBelow) {
    const TiffDesign design = Rgb(8, [](TiffDesign& d) { d.height = 256, d.compression = COMPRESSION_LZW; });
    const QByteArray tiff = WriteTiff(design);
    // libtiff writes the strips first, their directory last: cut within the strips.
    QByteArray cut = tiff;
    const qsizetype end = tiff.size() / 3;
    std::fill(cut.begin() + 8 + end, cut.begin() + 8 + 2 * end, '\0');
    const QImage image = RenderOnDirtyHeap(*Load(cut), QSize(32, 256));
    int shown = 0;
    while (shown < 256 && qAlpha(image.pixel(5, shown)) == 255) ++shown;
    EXPECT_GT(shown, 40);
    EXPECT_LT(shown, 200);
    for (int y = 0; y < 256; y += 3) EXPECT_EQ(image.pixel(5, y), y < shown ? Colour(5, y) : 0U) << y;
}

// A strip of a row each: 4,000,000 of them claimed by a file of a few hundred
// bytes; a picture of a billion pixels; a strip libtiff would allocate 12 GB for.
TEST(TiffPicture, AFileClaimingFarMoreThanItsBytesCouldHoldIsRefused) {
    const QByteArray small = WriteTiff(Rgb(8, [](TiffDesign& d) { d.rowsPerStrip = 1, d.width = 149; }));
    EXPECT_THROW(Load(WithTag(small, TIFFTAG_IMAGELENGTH, 4'000'000)), Error);
    EXPECT_THROW(Load(WithTag(WithTag(small, TIFFTAG_IMAGEWIDTH, 40'000), TIFFTAG_IMAGELENGTH, 40'000)), Error);
    const QByteArray oneStrip =
        WriteTiff(Rgb(8, [](TiffDesign& d) { d.rowsPerStrip = 32, d.compression = COMPRESSION_LZW; }));
    EXPECT_THROW(Load(WithTag(WithTag(WithTag(oneStrip, TIFFTAG_IMAGEWIDTH, 65'000), TIFFTAG_IMAGELENGTH, 65'000),
                              TIFFTAG_ROWSPERSTRIP, 65'000)),
                 Error);
}

// libtiff's warnings go to the program's log, never straight to the terminal.
TEST(TiffPicture, LibtiffsMessagesGoToTheLog) {
    static QStringList logged;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (QString::fromUtf8(context.category) == "quorvane.picture.tiff") logged << text;
        });
    QLoggingCategory::setFilterRules("quorvane.picture.tiff.info=true");
    QByteArray tiff = WriteTiff(Rgb(8));
    const QByteArray unknown = WithTag(tiff, TIFFTAG_ORIENTATION, 1);
    tiff = unknown;
    const quint32 directory = qFromLittleEndian<quint32>(tiff.constData() + 4);
    qToLittleEndian<quint16>(65000, tiff.data() + directory + 2);  // the first tag, made unknown
    try {
        Load(tiff)->render(QSize(8, 8), {});
    } catch (const Error&) {}
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules({});
    EXPECT_FALSE(logged.isEmpty());
}

}  // namespace
}  // namespace platform
