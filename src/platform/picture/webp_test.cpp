// WebP through libwebp: every kind of WebP shows the pixels Qt's own reader
// decodes, at full size and scaled in the decode, and a file cut short fails.
#include "platform/core/error.h"
#include "platform/picture/colour_space.h"
#include "platform/picture/orientation.h"
#include "platform/picture/picture_source.h"
#include "platform/picture/scaled_picture.h"
#include "platform/picture/test_bitmaps.h"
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

PicturePtr Load(const PictureSource& source) {
    PictureSource::Reading reading = source.open();
    return LoadWebpPicture(source, reading);
}
PicturePtr Load(const QByteArray& bytes) { return Load(PictureSource::FromBytes(bytes)); }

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

// The leading rows of an image that are not clear throughout.
int RowsShown(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        bool clear = true;
        for (int x = 0; x < image.width() && clear; ++x) clear = qAlpha(image.pixel(x, y)) == 0;
        if (clear) return y;
    }
    return image.height();
}

// Where the first frame's coded data starts: its VP8 or VP8L chunk.
qsizetype CodedChunk(const QByteArray& webp) {
    const qsizetype lossy = webp.indexOf("VP8 ");
    return lossy >= 0 ? lossy : webp.indexOf("VP8L");
}

std::uint32_t ChunkSize(const QByteArray& webp, qsizetype chunk) {
    return qFromLittleEndian<quint32>(webp.constData() + chunk + 4);
}

QByteArray WithSizeAt(QByteArray webp, qsizetype at, quint32 size) {
    qToLittleEndian(size, webp.data() + at);
    return webp;
}

// An extended still WebP of these flags and chunks around a simple file's frame.
QByteArray Extended(const QByteArray& simple, quint8 flags, const QByteArray& before, const QByteArray& after = {}) {
    const QImage image = QImage::fromData(simple, "webp");
    QByteArray vp8x("VP8X\x0a\0\0\0", 8);
    vp8x.append(static_cast<char>(flags));
    vp8x.append(3, '\0');
    for (const int side : {image.width() - 1, image.height() - 1}) {
        for (int i = 0; i < 3; ++i) vp8x.append(static_cast<char>((side >> (8 * i)) & 0xFF));
    }
    const QByteArray body = "WEBP" + vp8x + before + simple.mid(12) + after;
    return WithSizeAt("RIFF----" + body, 4, static_cast<quint32>(body.size()));
}

QByteArray ChunkOf(const char* type, const QByteArray& payload) {
    return WithSizeAt(QByteArray(type, 4) + "----" + payload, 4, static_cast<quint32>(payload.size()));
}

// Loading reads the chunks' headers and the first bytes of the frame's data,
// never the rest of it nor another frame; a render reads the frame's data
// once, in slices no longer than the reader's buffer.
TEST(WebpPicture, LoadingReadsTheHeadersAndARenderReadsTheFrameOnceInSlices) {
    const QImage noise = test_bitmaps::Noise(QSize(512, 512));
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"lossy", EncodeWithQt(noise, "webp")},
        {"its EXIF after the frame", test_kinds::WithWebpOrientation(EncodeWithQt(noise, "webp"), 6)},
        {"lossless, animated", test_kinds::AnimatedWebp({noise, noise})},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const qsizetype frame = CodedChunk(file.bytes);
        const std::int64_t frameBytes = 8 + ChunkSize(file.bytes, frame);
        ASSERT_GT(frameBytes, 128 * 1024);
        std::int64_t read = 0;
        std::int64_t longest = 0;
        const PictureSource source = PictureSource::Watched(file.bytes, [&](std::int64_t, std::int64_t length) {
            read += length;
            longest = std::max(longest, length);
        });
        const PicturePtr picture = Load(source);
        EXPECT_LT(read, 512);
        read = 0;
        EXPECT_FALSE(picture->render(QSize(128, 64), {}).isNull());
        EXPECT_EQ(read, frameBytes);
        EXPECT_LE(longest, 64 * 1024);
    }
}

// Rows decoded before the data ends show as Qt's reader shows them from the
// whole file, and the rest is clear, at full and at reduced size.
TEST(WebpPicture, AFileCutShortShowsTheRowsItHolds) {
    const QSize size(256, 192);
    const struct {
        const char* name;
        QByteArray bytes;
    } kinds[] = {
        {"lossy", EncodeWithQt(test_bitmaps::Noise(size), "webp")},
        {"lossy with alpha", EncodeWithQt(Ramps(size, true), "webp")},
        {"lossless", test_kinds::LosslessWebp(test_bitmaps::Noise(size))},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QImage whole = InSrgb(QImage::fromData(kind.bytes, "webp"));
        const PicturePtr cut = Load(kind.bytes.left(kind.bytes.size() * 7 / 8));
        const QImage shown = cut->render(size, {});
        const int rows = RowsShown(shown);
        EXPECT_GT(rows, size.height() / 2);
        ASSERT_LT(rows, size.height());
        EXPECT_LE(Difference(shown.copy(0, 0, size.width(), rows), whole.copy(0, 0, size.width(), rows)), 2);
        QImage clear(size.width(), size.height() - rows, QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        EXPECT_EQ(shown.copy(0, rows, size.width(), size.height() - rows), clear);
        const QImage reduced = cut->render(size / 2, {});
        EXPECT_GT(RowsShown(reduced), rows / 2 - 16);
        EXPECT_LT(RowsShown(reduced), size.height() / 2);
    }
}

// Cut before its first row, or in a container whole that tells of less
// data than the frame needs, a file shows nothing and fails.
TEST(WebpPicture, AFileCutBeforeItsFirstRowFails) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(Load(c.bytes.left(CodedChunk(c.bytes) + 16))->render(QSize(36, 24), {}), Error);
    }
    const QByteArray lossy = EncodeWithQt(Ramps(kStored), "webp");
    const PicturePtr cut = Load(WithFrameCutTo(lossy, static_cast<int>(lossy.size() - 20) / 4 * 2));
    EXPECT_THROW(cut->render(kStored, {}), Error);
}

// A frame of more pixels than its data could carry is refused before any
// decoding, lossy as lossless, however little it would hold in memory.
TEST(WebpPicture, AFrameFarLargerThanItsDataIsRefusedAtLoad) {
    const QByteArray lossy = EncodeWithQt(Ramps(QSize(16, 16)), "webp");
    const QByteArray lossless = test_kinds::LosslessWebp(Ramps(QSize(16, 16)));
    // The sizes in the first bytes of the coded data: VP8's two 14-bit
    // sides after its start code, VP8L's packed after its signature.
    const auto lossyOf = [&](int side) {
        QByteArray bytes = lossy;
        for (const int at : {26, 28}) qToLittleEndian(static_cast<quint16>(side), bytes.data() + at);
        return bytes;
    };
    const auto losslessOf = [&](int side) {
        QByteArray bytes = lossless;
        const quint32 sides = static_cast<quint32>(side - 1) | static_cast<quint32>(side - 1) << 14;
        const quint32 rest = qFromLittleEndian<quint32>(bytes.constData() + 21) & ~((1U << 28) - 1);
        qToLittleEndian(sides | rest, bytes.data() + 21);
        return bytes;
    };
    // Any picture may have 4096 x 4096 pixels.
    const struct {
        const char* name;
        QByteArray bytes;
        int side;
        bool refused;
    } files[] = {
        {"lossy, 4096 a side", lossyOf(4096), 4096, false},
        {"lossy, 8192 a side", lossyOf(8192), 8192, true},
        {"lossless, 4096 a side", losslessOf(4096), 4096, false},
        {"lossless, 4100 a side", losslessOf(4100), 4100, true},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        if (file.refused) {
            EXPECT_THROW(Load(file.bytes), Error);
        } else {
            EXPECT_EQ(Load(file.bytes)->naturalTwips(), QSizeF(file.side, file.side) * kTwipsPerPixel);
        }
    }
}

// A chunk stating more than the file holds is read as far as the file goes:
// the picture shows, turned by its EXIF, or is refused when what it hides is
// the frame, and nothing is asked for beyond the file.
TEST(WebpPicture, ChunkSizesThatLieReachNoFurtherThanTheFile) {
    const QByteArray simple = EncodeWithQt(Ramps(kStored), "webp");
    const QByteArray exif = test_kinds::WithWebpOrientation(simple, 6);
    const QByteArray profile = Extended(simple, 0x20, ChunkOf("ICCP", QByteArray(64, 'p')));
    QByteArray flood;
    for (int i = 0; i < 100'000; ++i) flood += ChunkOf("JUNK", {});
    const quint32 huge = 0xFFFFFFF0;
    const struct {
        const char* name;
        QByteArray bytes;
        bool shows;
        Orientation turn = QImageIOHandler::TransformationNone;
    } files[] = {
        {"the RIFF", WithSizeAt(simple, 4, huge), true},
        {"the frame", WithSizeAt(simple, 16, huge), true},
        {"the EXIF", WithSizeAt(exif, exif.indexOf("EXIF") + 4, huge), true, FromExifOrientation(6)},
        {"the profile, before the frame", WithSizeAt(profile, profile.indexOf("ICCP") + 4, huge), false},
        {"100,000 empty chunks before the frame", Extended(simple, 0, flood), false},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        std::int64_t beyond = 0;
        const PictureSource source = PictureSource::Watched(file.bytes, [&](std::int64_t offset, std::int64_t length) {
            beyond = std::max<std::int64_t>(beyond, offset + length - file.bytes.size());
        });
        if (file.shows) {
            const QImage decodedByQt = TurnUpright(QImage::fromData(simple, "webp"), file.turn);
            EXPECT_LE(Difference(Load(source)->render(decodedByQt.size(), {}), InSrgb(decodedByQt)), 2);
        } else {
            EXPECT_THROW(Load(source), Error);
        }
        EXPECT_LE(beyond, 0);
    }
}

}  // namespace
}  // namespace platform
