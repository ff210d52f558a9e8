#include "platform/core/error.h"
#include "platform/loader/picture_loader.h"
#include "platform/picture/image_picture.h"
#include "platform/picture/jpeg_decoder.h"
#include "platform/picture/orientation.h"
#include "platform/picture/test_bitmaps.h"
#include "platform/picture/test_jpeg.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <utility>

namespace platform {
namespace {

using test_jpeg::Coding;
using test_jpeg::WithFrameSize;
using test_jpeg::WriteJpeg;

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// Red above, blue below.
QImage Halves(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kBlue);
    QPainter(&image).fillRect(0, 0, size.width(), size.height() / 2, kRed);
    return image;
}

bool Near(QRgb got, QRgb want) {
    return std::abs(qRed(got) - qRed(want)) <= 40 && std::abs(qGreen(got) - qGreen(want)) <= 40 &&
           std::abs(qBlue(got) - qBlue(want)) <= 40;
}

void ExpectHalves(const QImage& image) {
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(Near(image.pixel(image.width() / 2, image.height() / 4), kRed));
    EXPECT_TRUE(Near(image.pixel(image.width() / 2, 3 * image.height() / 4), kBlue));
}

const std::pair<const char*, Coding> kCodings[] = {
    {"baseline", Coding::Baseline}, {"progressive", Coding::Progressive}, {"arithmetic", Coding::Arithmetic}};

TEST(JpegCodings, EachDecodesScaledAndWhole) {
    for (const auto& [name, coding] : kCodings) {
        SCOPED_TRACE(name);
        const PicturePtr picture = LoadPictureBytes(WriteJpeg(Halves(QSize(320, 240)), coding));
        EXPECT_EQ(picture->naturalTwips(), QSizeF(4800, 3600));
        for (const QSize size : {QSize(40, 30), QSize(149, 112), QSize(320, 240), QSize(500, 100)}) {
            const QImage image = picture->render(size, {});
            EXPECT_EQ(image.size(), size);
            ExpectHalves(image);
        }
    }
}

TEST(JpegCodings, GreyIsDrawnGrey) {
    QImage grey(64, 32, QImage::Format_Grayscale8);
    grey.fill(200);
    const QImage image = LoadPictureBytes(test_bitmaps::Encode(grey, "JPEG"))->render(QSize(16, 8), {});
    EXPECT_TRUE(Near(image.pixel(8, 4), qRgb(200, 200, 200)));
}

// Adobe's CMYK, stored inverted: full magenta and yellow ink is red.
TEST(JpegCodings, CmykIsDrawnInRgb) {
    const PicturePtr picture = LoadPictureBytes(test_jpeg::WriteCmykJpeg(QSize(32, 16), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(picture->render(QSize(8, 4), {}).pixel(4, 2), kRed));
}

// Every complete JPEG codes at least a bit per block: a small file that
// claims a huge frame is a bomb or cut short, whatever its coding.
TEST(JpegFrames, AFileTooShortForItsFrameIsRefusedAtLoad) {
    for (const auto& [name, coding] : kCodings) {
        SCOPED_TRACE(name);
        const QByteArray small = WriteJpeg(Halves(QSize(64, 48)), coding);
        EXPECT_THROW(LoadPictureBytes(WithFrameSize(small, 20000, 15000)), Error);
        EXPECT_THROW(LoadPictureBytes(WithFrameSize(small, 65500, 65500)), Error);
    }
    // The arithmetic-coded bomb of a few hundred bytes that once decoded for 22 s.
    const QByteArray bomb =
        WithFrameSize(WriteJpeg(QImage(16, 16, QImage::Format_RGB32), Coding::Arithmetic, 50), 65500, 65500);
    EXPECT_LT(bomb.size(), 400);
    EXPECT_THROW(LoadPictureBytes(bomb), Error);
}

TEST(JpegFrames, AWholeImageDecodeIsAllowedByWhatTheFileCanHold) {
    constexpr std::int64_t kMiB = 1024 * 1024;
    const std::int64_t bound = 4096 * kMiB;
    const auto header = [](std::int64_t dataBytes, std::int64_t wholeImageBytes) {
        JpegHeader h;
        h.blocks = wholeImageBytes / 128;
        h.dataBytes = dataBytes;
        h.wholeImageBytes = wholeImageBytes;
        return h;
    };
    const struct {
        const char* name;
        JpegHeader header;
        bool allowed;
    } cases[] = {
        {"sequential, one scan", header(20 * kMiB, 0), true},
        {"small progressive, little data", header(300000, 120 * kMiB), true},
        {"100 MP progressive photo", header(30 * kMiB, 600 * kMiB), true},
        {"100 MP progressive frame on 1 MiB", header(1 * kMiB, 600 * kMiB), false},
        {"flat 8192 x 16384 progressive frame", header(525000, 256 * kMiB), false},
        {"flat 16384 x 16384 progressive frame padded to 2 MiB", header(2 * kMiB, 512 * kMiB), false},
        {"beyond the machine's share", header(200 * kMiB, 5000 * kMiB), false},
    };
    for (const auto& c : cases) {
        if (c.allowed) {
            EXPECT_NO_THROW(CheckJpegPlausible(c.header, bound)) << c.name;
        } else {
            EXPECT_THROW(CheckJpegPlausible(c.header, bound), Error) << c.name;
        }
    }
    EXPECT_GE(JpegMemoryBound(), kMaxDecodedBytes);
}

// The frame fits the file, but the scan stops after a few bytes and the rest
// of the file is padding: the decode is called off instead of coding a huge
// picture from nothing.
TEST(JpegDecode, DataFarTooShortForItsWorkIsAbandoned) {
    for (const auto& [name, coding] : kCodings) {
        SCOPED_TRACE(name);
        const QByteArray padded =
            WithFrameSize(WriteJpeg(Halves(QSize(64, 48)), coding), 6000, 4000) + QByteArray(300000, 0);
        const PicturePtr picture = LoadPictureBytes(padded);
        EXPECT_THROW(picture->render(QSize(149, 112), {}), Error);
    }
}

// A file that ends before its picture does shows what it holds: libjpeg
// fills the rest (grey where a sequential file's rows are missing, less
// detail where a progressive file's later scans are). Only a file that ends
// before its first row fails.
TEST(JpegDecode, AFileCutShortShowsWhatItHolds) {
    const QRgb grey = qRgb(128, 128, 128);
    for (const auto& [name, coding] : kCodings) {
        SCOPED_TRACE(name);
        const QByteArray whole = WriteJpeg(Halves(QSize(400, 300)), coding);
        ASSERT_TRUE(whole.endsWith("\xFF\xD9"));
        ExpectHalves(LoadPictureBytes(whole)->render(QSize(40, 30), {}));
        ExpectHalves(LoadPictureBytes(whole.chopped(2))->render(QSize(40, 30), {}));
        const QImage half = LoadPictureBytes(whole.left(whole.size() / 2))->render(QSize(40, 30), {});
        ASSERT_EQ(half.size(), QSize(40, 30));
        EXPECT_TRUE(Near(half.pixel(20, 2), kRed));
        if (coding == Coding::Baseline) { EXPECT_TRUE(Near(half.pixel(20, 28), grey)); }
        const qsizetype scan = whole.indexOf("\xFF\xDA");
        const qsizetype firstData = scan + 2 + (uchar(whole[scan + 2]) << 8 | uchar(whole[scan + 3]));
        const PicturePtr headerOnly = LoadPictureBytes(whole.left(firstData));
        EXPECT_THROW(headerOnly->render(QSize(40, 30), {}), Error);
    }
}

// A picture no larger than what it is drawn at decodes whole: libjpeg's
// scaled decodes of a few pixels change their colours.
TEST(JpegDecode, APictureOfAFewPixelsDecodesAtFullScale) {
    QImage small(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) small.setPixel(x, y, qRgb(60 * x, 200 - 40 * y, 30 + 50 * ((x + y) % 3)));
    const QByteArray jpeg = WriteJpeg(small, Coding::Baseline, 100);
    PictureSource::Reading reading = PictureSource::FromBytes(jpeg).open();
    const QImage full = DecodeJpeg(reading, QSize(64, 64), {});
    ASSERT_EQ(full.size(), QSize(4, 4));
    PictureSource::Reading again = PictureSource::FromBytes(jpeg).open();
    EXPECT_EQ(DecodeJpeg(again, QSize(4, 4), {}).convertToFormat(QImage::Format_RGB32),
              full.convertToFormat(QImage::Format_RGB32));
}

// A stop requested before the decode is met at its first row, so a decode
// whose caller has moved on never runs to its end.
TEST(JpegDecode, AStopRequestedCallsTheDecodeOff) {
    for (const auto& [name, coding] : kCodings) {
        SCOPED_TRACE(name);
        const PictureSource source = PictureSource::FromBytes(WriteJpeg(Halves(QSize(320, 240)), coding));
        std::stop_source stop;
        stop.request_stop();
        PictureSource::Reading reading = source.open();
        EXPECT_TRUE(DecodeJpeg(reading, QSize(40, 30), stop.get_token()).isNull());
        PictureSource::Reading again = source.open();
        ExpectHalves(DecodeJpeg(again, QSize(40, 30), {}));
    }
}

// Every pixel differs from its neighbours, so a region shifted, blurred or
// upsampled from the wrong neighbours by even one pixel shows.
QImage Noise(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    std::uint32_t state = 12345;
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525 + 1013904223;
            row[x] = qRgb(static_cast<int>(state >> 24), static_cast<int>(state >> 16) & 0xFF, (x * 7 + y * 3) & 0xFF);
        }
    }
    return image;
}

QImage Gradients(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) / 2 % 256));
    return image;
}

// Where two images of one size differ, as text: empty when they do not.
std::string DifferingPixels(const QImage& got, const QImage& want) {
    int count = 0;
    QPoint first;
    for (int y = 0; y < want.height(); ++y) {
        for (int x = 0; x < want.width(); ++x) {
            if (got.pixel(x, y) == want.pixel(x, y)) continue;
            if (count++ == 0) first = QPoint(x, y);
        }
    }
    if (count == 0) return {};
    return std::to_string(count) + " pixels, the first at " + std::to_string(first.x()) + "," +
           std::to_string(first.y());
}

QImage WholeDecodeAt(const PictureSource& source, QSize natural, unsigned eighths) {
    PictureSource::Reading reading = source.open();
    return DecodeJpeg(reading, JpegScaledSize(natural, eighths), {});
}

// A zoomed view decodes only the region it shows: the pixels must be those
// of a whole decode at the same scale, for every coding and chroma sampling,
// for regions off the blocks' edges (odd offsets, one pixel, the far corner)
// and at the scales a zoom uses.
TEST(JpegRegion, IsPixelForPixelTheSameRegionOfAWholeDecode) {
    const QSize natural(333, 250);
    const QImage picture = Noise(natural);
    const std::pair<const char*, test_jpeg::Sampling> samplings[] = {{"4:2:0", test_jpeg::Sampling::Half},
                                                                     {"4:2:2", test_jpeg::Sampling::HalfAcross},
                                                                     {"4:4:4", test_jpeg::Sampling::Full}};
    for (const auto& [codingName, coding] : kCodings) {
        for (const auto& [samplingName, sampling] : samplings) {
            const PictureSource source = PictureSource::FromBytes(WriteJpeg(picture, coding, 90, sampling));
            for (const unsigned eighths : {8U, 4U, 3U}) {
                const QImage whole = WholeDecodeAt(source, natural, eighths);
                ASSERT_EQ(whole.size(), JpegScaledSize(natural, eighths));
                const QRect all(QPoint(), whole.size());
                for (const QRect region : {all, QRect(13, 9, 61, 37), QRect(17, 1, 1, 1), QRect(0, 17, 50, 33),
                                           QRect(all.right() - 20, all.bottom() - 14, 21, 15)}) {
                    SCOPED_TRACE(testing::Message()
                                 << codingName << " " << samplingName << " at " << eighths << "/8, region "
                                 << region.x() << "," << region.y() << " " << region.width() << "x" << region.height());
                    PictureSource::Reading reading = source.open();
                    const QImage part = DecodeJpegRegion(reading, eighths, region, {});
                    ASSERT_EQ(part.size(), region.size());
                    EXPECT_EQ(DifferingPixels(part, whole.copy(region)), "");
                }
            }
        }
    }
}

// A file cut short shows in a region what a whole decode shows there: the
// rows it holds, and what the decoder fills in past its end.
TEST(JpegRegion, OutsideThePictureFailsACutFileDrawsAsWholeAndAStopCallsItOff) {
    const QSize natural(256, 192);
    const QByteArray jpeg = WriteJpeg(Noise(natural), Coding::Baseline);
    const PictureSource source = PictureSource::FromBytes(jpeg);
    PictureSource::Reading outside = source.open();
    EXPECT_THROW(DecodeJpegRegion(outside, 4, QRect(100, 0, 40, 40), {}), Error) << "128 wide at 4/8";
    const PictureSource cut = PictureSource::FromBytes(jpeg.left(jpeg.size() / 2));
    const QImage whole = WholeDecodeAt(cut, natural, 8);
    for (const QRect region : {QRect(10, 30, 40, 40), QRect(10, 80, 40, 40), QRect(10, 150, 40, 40)}) {
        PictureSource::Reading shortened = cut.open();
        EXPECT_EQ(DifferingPixels(DecodeJpegRegion(shortened, 8, region, {}), whole.copy(region)), "") << region.y();
    }
    std::stop_source stop;
    stop.request_stop();
    PictureSource::Reading stopped = source.open();
    EXPECT_TRUE(DecodeJpegRegion(stopped, 8, QRect(10, 150, 40, 40), stop.get_token()).isNull());
}

int LargestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max(
                {largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

// A zoomed view draws only the part it shows. At one picture pixel per device
// pixel that part is exactly those pixels, for a JPEG (decoded in part), a
// picture decoded whole, and every way a picture is turned upright; from
// 400 % up each pixel is a square of the zoom's side; zoomed out, or enlarged
// less, it is the smooth drawing of the whole, cut.
TEST(ZoomedParts, AreThoseOfTheWholeDrawing) {
    const QSize natural(240, 160);
    const QImage noise = Noise(natural);
    const QImage decoded =
        LoadPictureBytes(WriteJpeg(noise, Coding::Baseline, 90, test_jpeg::Sampling::Full))->render(natural, {});
    const struct {
        const char* name;
        PicturePtr picture;
        QImage pixels;  // the picture's pixels at its natural size
    } pictures[] = {
        {"a JPEG", LoadPictureBytes(WriteJpeg(noise, Coding::Baseline, 90, test_jpeg::Sampling::Full)), decoded},
        {"a picture decoded whole", PictureFromImage(noise), noise},
    };
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        for (const QRect region : {QRect(0, 0, 240, 160), QRect(37, 21, 90, 70), QRect(239, 159, 1, 1)}) {
            EXPECT_EQ(DifferingPixels(p.picture->renderRegion(natural, region, {}), p.pixels.copy(region)), "");
        }
        const QImage enlarged = p.picture->renderRegion(natural * 4, QRect(101, 55, 64, 48), {});
        ASSERT_EQ(enlarged.size(), QSize(64, 48));
        QImage squares(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) squares.setPixel(x, y, p.pixels.pixel((101 + x) / 4, (55 + y) / 4));
        EXPECT_EQ(DifferingPixels(enlarged, squares), "") << "square pixels from 400 %";
    }
    const PicturePtr smooth = LoadPictureBytes(WriteJpeg(Gradients(natural), Coding::Baseline));
    for (const QSize whole : {QSize(120, 80), QSize(170, 113), QSize(480, 320), QSize(700, 467)}) {
        SCOPED_TRACE(whole.width());
        const QRect region(20, 10, 60, 50);
        const QImage part = smooth->renderRegion(whole, region, {});
        ASSERT_EQ(part.size(), region.size());
        EXPECT_LE(LargestDifference(part, smooth->render(whole, {}).copy(region)), 12);
    }
    for (int exif = 1; exif <= 8; ++exif) {
        SCOPED_TRACE(exif);
        const Orientation turn = FromExifOrientation(exif);
        const PicturePtr upright = Upright(PictureFromImage(noise), turn);
        const QImage turned = TurnUpright(noise, turn);
        const QRect region(13, 7, 50, 30);
        EXPECT_EQ(DifferingPixels(upright->renderRegion(turned.size(), region, {}), turned.copy(region)), "");
    }
}

}  // namespace
}  // namespace platform
