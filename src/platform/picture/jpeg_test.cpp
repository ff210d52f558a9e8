#include "platform/core/error.h"
#include "platform/loader/picture_loader.h"
#include "platform/picture/jpeg_decoder.h"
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

}  // namespace
}  // namespace platform
