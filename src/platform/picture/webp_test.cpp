// WebP through libwebp: every kind of WebP shows the pixels Qt's own reader
// decodes, at full size and scaled in the decode, and a file cut short fails.
#include "platform/core/error.h"
#include "platform/picture/colour_space.h"
#include "platform/picture/orientation.h"
#include "platform/picture/picture_source.h"
#include "platform/picture/scaled_picture.h"
#include "platform/picture/test_kinds.h"
#include "platform/picture/webp_picture.h"

#include <QColorSpace>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {

using test_kinds::EncodeWithQt;

// Red rises to the right and green downward, so a pixel out of its place or
// a side turned shows; a fading picture also clears from left to right. No
// channel comes near its ends, where a change of colour space is steepest.
QImage Ramps(QSize size, bool fading = false) {
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int alpha = fading ? 255 - x * 191 / (size.width() - 1) : 255;
            image.setPixel(x, y,
                           qRgba(32 + x * 191 / (size.width() - 1), 32 + y * 191 / (size.height() - 1), 96, alpha));
        }
    }
    return image;
}

// The largest difference of a channel between two images, premultiplied.
int Difference(const QImage& got, const QImage& want) {
    const QImage a = got.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = want.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return most;
}

PicturePtr Load(const QByteArray& bytes) { return LoadWebpPicture(PictureSource::FromBytes(bytes), bytes); }

// A still lossy WebP whose frame keeps only the first `kept` bytes (an even
// number) of its data, the container's sizes told to match.
QByteArray WithFrameCutTo(const QByteArray& simple, int kept) {
    EXPECT_EQ(simple.mid(12, 4), QByteArray("VP8 "));
    QByteArray cut = simple.left(20 + kept);
    const auto put = [&](qsizetype at, quint32 value) { qToLittleEndian(value, cut.data() + at); };
    put(4, static_cast<quint32>(cut.size() - 8));
    put(16, static_cast<quint32>(kept));
    return cut;
}

const QSize kStored(96, 64);
const QSize kCanvas(160, 96);

struct Case {
    const char* name;
    QByteArray bytes;
    QSize shown;
    Orientation turn = QImageIOHandler::TransformationNone;
    // libwebp scales before Qt does; a change of colour space after that
    // steepens the small differences near sRGB's ends.
    int reducedTolerance = 4;
};

std::vector<Case> Cases() {
    QImage tagged = Ramps(kStored);
    tagged.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    QImage blue(kCanvas, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    return {
        {"lossy", EncodeWithQt(Ramps(kStored), "webp"), kStored},
        {"lossy with alpha", EncodeWithQt(Ramps(kStored, true), "webp"), kStored},
        {"lossless with alpha", test_kinds::LosslessWebp(Ramps(kStored, true)), kStored},
        {"animated, its first frame inside the canvas",
         test_kinds::AnimatedWebp({Ramps(kStored, true), blue}, kCanvas, QPoint(32, 16)), kCanvas},
        {"turned by its EXIF orientation", test_kinds::WithWebpOrientation(EncodeWithQt(Ramps(kStored), "webp"), 6),
         kStored.transposed(), FromExifOrientation(6)},
        {"tagged Display P3", EncodeWithQt(tagged, "webp"), kStored, QImageIOHandler::TransformationNone, 16},
    };
}

// Qt's reader decodes whole and shows an animation's first frame on a clear
// canvas, but neither turns a WebP upright nor converts its colours.
TEST(WebpPicture, EachKindShowsThePixelsQtDecodesAtFullAndReducedSize) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const QImage decodedByQt = TurnUpright(QImage::fromData(c.bytes, "webp"), c.turn);
        ASSERT_EQ(decodedByQt.size(), c.shown);
        const PicturePtr picture = Load(c.bytes);
        EXPECT_EQ(picture->naturalTwips(), QSizeF(c.shown * kTwipsPerPixel));
        EXPECT_LE(Difference(picture->render(c.shown, {}), InSrgb(decodedByQt)), 2);
        const QSize reduced = c.shown * 3 / 8;
        EXPECT_LE(Difference(picture->render(reduced, {}), InSrgb(ScaleExactly(decodedByQt, reduced))),
                  c.reducedTolerance);
    }
}

TEST(WebpPicture, AFileCutShortFails) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(Load(c.bytes.left(c.bytes.size() / 2))->render(QSize(36, 24), {}), Error);
    }
    // The container whole, the frame's data not: the decoder runs out of it.
    const QByteArray lossy = EncodeWithQt(Ramps(kStored), "webp");
    const PicturePtr cut = Load(WithFrameCutTo(lossy, static_cast<int>(lossy.size() - 20) / 4 * 2));
    EXPECT_THROW(cut->render(kStored, {}), Error);
}

}  // namespace
}  // namespace platform
