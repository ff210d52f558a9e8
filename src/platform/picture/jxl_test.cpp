// JPEG XL through libjxl: read from the file in slices as it decodes,
// stopped between them and inside libjxl's stages, and held to the memory
// and work bounds when loading.
#include "platform/core/error.h"
#include "platform/picture/jxl_picture.h"
#include "platform/picture/picture_source.h"
#include "platform/picture/test_bitmaps.h"
#include "platform/picture/test_kinds.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <stop_token>
#include <vector>

namespace platform {
namespace {

using test_bitmaps::Noise;

QImage Flat(QSize size, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(size, format);
    image.fill(QColor::fromRgba(colour));
    return image;
}

QImage SeeThrough(const QImage& image) {
    QImage seeThrough = image.convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&seeThrough);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(seeThrough.rect(), QColor(0, 0, 0, 128));
    return seeThrough;
}

// The reads of the source from the moment it is armed, and a stop requested at one of them.
struct Reads {
    std::stop_source stop;
    bool armed = false;
    int count = 0;
    int stopAt = 0;  // 0: none
    std::int64_t longest = 0;
    std::int64_t last = 0;

    void operator()(std::int64_t offset, std::int64_t) {
        if (!armed) return;
        longest = std::max(longest, offset - last);
        last = offset;
        if (++count == stopAt) stop.request_stop();
    }
    void arm(int at = 0) {
        *this = Reads{};
        armed = true;
        stopAt = at;
    }
};

class JxlTest : public ::testing::Test {
protected:
    PicturePtr load(const QByteArray& bytes) {
        source_ = PictureSource::Watched(bytes, std::ref(reads_));
        return LoadJxlPicture(source_);
    }
    Reads reads_;
    PictureSource source_ = PictureSource::FromBytes({});
};

TEST_F(JxlTest, TheFileIsReadInSlicesAsItDecodesNeverWhole) {
    const QByteArray jxl = test_kinds::WriteLossyJxl(Noise(QSize(1024, 1024)), 0.5);
    ASSERT_GT(jxl.size(), 400 * 1024);
    reads_.arm();
    const PicturePtr picture = load(jxl);
    EXPECT_GT(reads_.count, 0);
    EXPECT_LT(reads_.longest, jxl.size() / 4) << "the load read the file whole";
    reads_.arm();
    EXPECT_EQ(picture->render(QSize(256, 256), {}).size(), QSize(256, 256));
    EXPECT_GT(reads_.count, 6);
    EXPECT_LT(reads_.longest, jxl.size() / 4) << "the render read the file whole";
}

// Once the last slice is given, libjxl decodes the rest in one call: the stop
// is seen there by our runner of its stages.
TEST_F(JxlTest, AStopEndsTheDecodeBetweenSlicesAndAfterTheLast) {
    const PicturePtr picture = load(test_kinds::WriteLossyJxl(Noise(QSize(1024, 1024)), 0.5));
    reads_.arm();
    ASSERT_FALSE(picture->render(QSize(128, 128), {}).isNull());
    const int whole = reads_.count;
    for (const int stopAt : {whole / 2, whole}) {
        SCOPED_TRACE(stopAt);
        reads_.arm(stopAt);
        EXPECT_TRUE(picture->render(QSize(100, 100), reads_.stop.get_token()).isNull());
        EXPECT_EQ(reads_.count, stopAt) << "read on after the stop";
    }
}

// libjxl holds a picture of layers, or with alpha, whole in floating point
// while it decodes (an 8 KB flat 8192 x 8192 picture with alpha took 2.2 GB),
// and layers and the canvas cost their whole size however few bytes code
// them; a smooth gradient carries enough bytes for its size.
TEST_F(JxlTest, PicturesThatWouldCostFarMoreThanTheirBytesAreRefusedWhenLoading) {
    const QRgb half = qRgba(0, 0, 200, 128);
    const std::vector<QImage> bigLayers(12, Flat(QSize(2048, 2048), qRgb(10, 200, 30)));
    const struct {
        const char* name;
        QByteArray bytes;
        bool loads;
    } cases[] = {
        {"flat 1024 x 1024 with alpha",
         test_kinds::WriteLossyJxl(Flat(QSize(1024, 1024), half, QImage::Format_ARGB32), 2), true},
        {"flat 1448 x 1448 with alpha",
         test_kinds::WriteLossyJxl(Flat(QSize(1448, 1448), half, QImage::Format_ARGB32), 2), false},
        {"flat 2048 x 2048 with alpha",
         test_kinds::WriteLossyJxl(Flat(QSize(2048, 2048), half, QImage::Format_ARGB32), 2), false},
        {"noise of 2500 x 2500 with alpha", test_kinds::WriteLossyJxl(SeeThrough(Noise(QSize(2500, 2500))), 2), false},
        {"flat 2800 x 2800 with alpha",
         test_kinds::WriteLossyJxl(Flat(QSize(2800, 2800), half, QImage::Format_ARGB32), 2), false},
        {"two layers of 1024 x 1024",
         test_kinds::WriteJxlLayers({bigLayers[0].copy(0, 0, 1024, 1024), bigLayers[1].copy(0, 0, 1024, 1024)}, 2, 8),
         true},
        {"twelve upsampled layers of 2048 x 2048", test_kinds::WriteJxlLayers(bigLayers, 2, 8), false},
        {"flat 3200 x 3200", test_kinds::WriteLossyJxl(Flat(QSize(3200, 3200), qRgb(10, 200, 30)), 2), false},
        {"a smooth gradient of 3200 x 3200", test_kinds::WriteLossyJxl(test_bitmaps::Smooth(QSize(3200, 3200)), 1),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.loads) {
            const QImage shown = load(c.bytes)->render(QSize(64, 64), {});
            EXPECT_EQ(shown.size(), QSize(64, 64));
        } else {
            EXPECT_THROW(load(c.bytes), Error);
        }
    }
}

TEST_F(JxlTest, LayersAreDrawnOneOverTheOther) {
    QImage over = Flat(QSize(32, 64), qRgb(0, 0, 255));
    over.setOffset(QPoint(32, 0));
    const QImage shown =
        load(test_kinds::WriteJxlLayers({Flat(QSize(64, 64), qRgb(255, 0, 0)), over}, 0))->render(QSize(64, 64), {});
    EXPECT_EQ(shown.pixel(8, 32), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(56, 32), qRgb(0, 0, 255));
}

// Colour coded as an encoding: BT.2020 or Display P3 with PQ is tone-mapped
// as every kind's (a grey of 203 cd/m2 shows about white, not at half its
// level), and sRGB stays as it is.
TEST_F(JxlTest, ColourCodedAsPqIsToneMappedAsEveryKindsIs) {
    QImage grey(32, 32, QImage::Format_RGB32);
    grey.fill(qRgb(148, 148, 148));  // PQ's 203 cd/m2
    for (const int primaries : {9, 11}) {
        SCOPED_TRACE(primaries);
        EXPECT_GE(qRed(load(test_kinds::WriteCodedJxl(grey, primaries, 16))->render(QSize(16, 16), {}).pixel(8, 8)),
                  245);
    }
    EXPECT_NEAR(qRed(load(test_kinds::WriteCodedJxl(grey, 1, 13))->render(QSize(16, 16), {}).pixel(8, 8)), 148, 2);
}

}  // namespace
}  // namespace platform
