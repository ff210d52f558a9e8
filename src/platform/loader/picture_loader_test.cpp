#include "platform/loader/picture_loader.h"
#include "platform/core/error.h"
#include "platform/picture/image_picture.h"
#include "platform/picture/test_bitmaps.h"
#include "platform/picture/test_kinds.h"
#include "test_support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

using test_bitmaps::Encode;
using test_bitmaps::ExpectQuadrants;
using test_bitmaps::IconDib;
using test_bitmaps::IconPng;
using test_bitmaps::kBlue;
using test_bitmaps::kGreen;
using test_bitmaps::kRed;
using test_bitmaps::kYellow;
using test_bitmaps::Near;
using test_bitmaps::Quadrants;
using test_bitmaps::WriteIcon;

QByteArray Bmp(QSize size) { return Encode(Quadrants(size), "BMP"); }
QByteArray Jpeg(QSize size, bool progressive = false) { return Encode(Quadrants(size), "JPEG", progressive); }
QByteArray Gif() { return test_bitmaps::WriteGif(QSize(6, 4), {kRed, kBlue}, {0, 1}); }
// The entries differ in colour, so a render tells which one was chosen: the 32-pixel green one,
// which measures 32 x 15 = 480 twips.
QByteArray Ico() { return WriteIcon(1, {IconDib(16, kRed), IconPng(32, kGreen)}); }

// GoogleTest makes a new fixture object for each test, so dir_ is not shared between tests.
class LoaderTest : public ::testing::Test {
protected:
    PicturePtr load(const QString& name, const QByteArray& bytes) { return LoadPicture(dir_.write(name, bytes)); }
    test_support::TempDir dir_;
};

TEST_F(LoaderTest, ChoosesTheDecoderByContentNotByName) {
    const QByteArray rleBitmap = [] {
        test_bitmaps::BitmapDesign s;
        s.width = 2;
        s.bitCount = 8;
        s.compression = 1;
        s.palette = {kGreen};
        // The length is passed because the data holds NUL bytes; without it QByteArray would stop
        // after the first byte.
        s.pixels = QByteArray("\x02\x00\x00\x01", 4);
        return test_bitmaps::WriteBitmap(s);
    }();
    // Sizes follow from 15 twips a pixel: 8 x 6 pixels give 120 x 90. The case without a file
    // header drops the 14 bytes that start with "BM", so it must be known by the header that
    // follows them.
    const struct {
        const char* name;
        QByteArray bytes;
        QSizeF twips;
        QRgb topLeft;
    } cases[] = {
        {"bmp-with-dib-extension.dib", Bmp(QSize(8, 6)), QSizeF(120, 90), kRed},
        {"bmp-named.jpg", Bmp(QSize(8, 6)), QSizeF(120, 90), kRed},
        {"bmp-without-file-header.bmp", Bmp(QSize(8, 6)).mid(14), QSizeF(120, 90), kRed},
        {"rle-bitmap.rle", rleBitmap, QSizeF(30, 15), kGreen},
        {"jpeg-named.bmp", Jpeg(QSize(16, 16)), QSizeF(240, 240), kRed},
        {"gif-named.ico", Gif(), QSizeF(90, 60), kRed},
        {"ico-named.gif", Ico(), QSizeF(480, 480), kGreen},
        {"no-extension", Jpeg(QSize(16, 16)), QSizeF(240, 240), kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PicturePtr picture = load(c.name, c.bytes);
        EXPECT_EQ(picture->naturalTwips(), c.twips);
        // Near instead of equality, since JPEG does not keep colours exactly.
        EXPECT_TRUE(Near(picture->render(QSize(4, 4), {}).pixel(0, 0), c.topLeft));
    }
}

TEST_F(LoaderTest, RefusesWhatIsNotAPictureWeRead) {
    // The last two cases pass SniffPicture on their signature alone, so it is the decoder that
    // must refuse them. Ico() lists two entries, so its first 22 bytes are the 6-byte header and
    // one 16-byte entry, with no image data.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"tga-named.jpg", Encode(Quadrants(QSize(4, 4)), "TGA")},
        {"text-named.bmp", "This is not a picture at all, just words.\n"},
        {"empty.bmp", ""},
        {"one-byte.gif", "G"},
        {"ppm-named.bmp", Encode(Quadrants(QSize(4, 4)), "PPM")},
        {"icon-directory-only.ico", Ico().left(22)},
        {"jpeg-signature-only.jpg", "\xFF\xD8\xFF"},
        {"gif-signature-only.gif", "GIF89a"},
    };
    for (const auto& c : cases) EXPECT_THROW(load(c.name, c.bytes), Error) << c.name;
    // Known by its first bytes: a video of 2 GiB named as a photo is not read at all.
    QFile video(dir_.file("video-named.jpg"));
    ASSERT_TRUE(video.open(QIODevice::WriteOnly));
    // The literal is split after \x18 because "f" is a hex digit and would be read into the
    // escape. The length of 24 is needed as the data begins with a NUL.
    video.write(
        QByteArray("\0\0\0\x18"
                   "ftypisom\0\0\2\0isomiso2",
                   24));
    ASSERT_TRUE(video.resize(qint64{2} << 30));  // sparse: no disk is used
    video.close();
    // The message shows which check refused the file. At 2 GiB it is also over kMaxWholeFileBytes
    // (1 GiB), so if its first bytes had passed for a picture, the error would be "The picture
    // file is too large".
    try {
        LoadPicture(video.fileName());
        ADD_FAILURE() << "the video loaded";
    } catch (const Error& e) { EXPECT_STREQ(e.what(), "The file is not a picture of a kind this program reads"); }
    EXPECT_THROW(LoadPicture(dir_.file("missing.bmp")), Error);
    EXPECT_THROW(LoadPicture(dir_.mkdir("folder.bmp")), Error);
    // A named pipe would block a plain open until someone writes to it.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir_.file("pipe.bmp")).constData(), 0600), 0);
    EXPECT_THROW(LoadPicture(dir_.file("pipe.bmp")), Error);
}

// Cuts and scribbles over each kind of file: each either fails with Error or
// gives a picture that renders at the size asked for.
TEST_F(LoaderTest, DamagedFilesFailCleanlyOrDecodeInPart) {
    const QByteArray samples[] = {Bmp(QSize(9, 5)),
                                  Bmp(QSize(9, 5)).mid(14),
                                  Jpeg(QSize(40, 24)),
                                  Jpeg(QSize(40, 24), true),
                                  Gif(),
                                  Ico(),
                                  WriteIcon(2, {IconDib(8, kBlue, 4)})};
    int loaded = 0;
    int refused = 0;
    for (const QByteArray& sample : samples) {
        std::vector<QByteArray> damaged;
        // The small cuts end in or near the headers, the last two depend on the sample's length.
        // left() returns the whole array when a cut lies past its end, so a short sample may also
        // come through undamaged.
        for (qsizetype cut :
             {qsizetype{4}, qsizetype{12}, qsizetype{20}, qsizetype{40}, sample.size() / 2, sample.size() - 1})
            damaged.push_back(sample.left(cut));
        // Starting at 2 leaves a BMP its "BM", so the damage reaches the bitmap decoder instead of
        // ending at SniffPicture. Each copy has a single byte changed, at 2, 5, 8 and so on below
        // 80.
        for (qsizetype at = 2; at < std::min<qsizetype>(sample.size(), 80); at += 3) {
            QByteArray scribbled = sample;
            // Inverting all bits is sure to change the byte, whatever it held.
            scribbled[at] = static_cast<char>(~scribbled[at]);
            damaged.push_back(scribbled);
        }
        for (const QByteArray& bytes : damaged) {
            try {
                const PicturePtr picture = load("damaged", bytes);
                EXPECT_EQ(picture->render(QSize(7, 5), {}).size(), QSize(7, 5));
                ++loaded;
            } catch (const Error&) { ++refused; }
        }
    }
    // Both outcomes must occur: a loader that refused everything would otherwise pass the loop
    // above.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

// A file that ends before its picture does shows what it holds: the rows
// it has, the rest grey (JPEG) or transparent. A BMP and an icon's bitmap
// keep their bottom rows first, so their top is what is missing.
TEST_F(LoaderTest, EveryKindCutInItsPixelDataShowsWhatItHolds) {
    QImage detail(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < detail.height(); ++y)
        for (int x = 0; x < detail.width(); ++x) detail.setPixel(x, y, qRgb(x * 37 % 256, y * 53 % 256, (x * y) % 256));
    const auto cut = [](const QByteArray& bytes) { return bytes.left(bytes.size() * 2 / 3); };
    const QByteArray bmp = Encode(detail, "BMP"), jpeg = Encode(detail, "JPEG");
    const QImage jpegWhole = load("whole.jpg", jpeg)->render(detail.size(), {});
    const QRgb grey = qRgb(128, 128, 128), none = qRgba(0, 0, 0, 0);
    const struct {
        const char* name;
        QByteArray bytes;
        bool bottomFirst;
        QImage whole;  // as the whole file shows it
        QRgb after;    // the pixels after the end
    } cases[] = {
        {"cut-in-its-pixels.bmp", cut(bmp), true, detail, none},
        {"cut-in-its-pixels.dib", cut(bmp.mid(14)), true, detail, none},
        {"cut-in-its-data.jpg", cut(jpeg), false, jpegWhole, grey},
    };
    // A progressive file cut short lacks the detail of its last scans, all over.
    const QImage progressive = load("cut.jpg", cut(Encode(detail, "JPEG", true)))->render(detail.size(), {});
    ASSERT_EQ(progressive.size(), detail.size());
    EXPECT_NE(progressive.pixel(60, 85), grey);
    const QImage gif = load("cut-in-its-image.gif", cut(test_bitmaps::WriteGif(QSize(300, 200), {kRed, kBlue}, {0})))
                           ->render(QSize(150, 100), {});
    ASSERT_EQ(gif.size(), QSize(150, 100));
    EXPECT_EQ(gif.pixel(75, 1), kRed);
    EXPECT_EQ(gif.pixel(75, 98), none);
    const QImage icon = load("cut-in-its-image.ico", cut(WriteIcon(1, {IconDib(64, kRed)})))->render(QSize(64, 64), {});
    ASSERT_EQ(icon.size(), QSize(64, 64));
    EXPECT_EQ(icon.pixel(32, 62), kRed);
    EXPECT_EQ(icon.pixel(32, 1), none);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = load(c.name, c.bytes)->render(detail.size(), {});
        ASSERT_EQ(image.size(), detail.size());
        const int shown = c.bottomFirst ? 85 : 4, missing = c.bottomFirst ? 4 : 85;
        EXPECT_EQ(image.pixel(60, shown), c.whole.pixel(60, shown));
        EXPECT_EQ(image.pixel(60, missing), c.after);
    }
}

// A placeable WMF of one inch by half an inch that draws nothing.
QByteArray EmptyPlaceableWmf() {
    using test_bitmaps::Put16;
    using test_bitmaps::Put32;
    QByteArray placeable;
    Put32(placeable, 0x9AC6CDD7);
    // After a zero handle come left, top, right and bottom, then the units per inch. With 1440
    // units to the inch a unit is one twip, so the box of 1440 x 720 is also the size in twips.
    for (int word : {0, 0, 0, 1440, 720, 1440}) Put16(placeable, word);
    Put32(placeable, 0);
    int checksum = 0;
    // The checksum is the XOR of the ten 16-bit words before it, low byte first; here it comes to
    // 0x55C1. The uchar casts matter where char is signed: a byte such as 0xC6 would otherwise
    // turn negative and set the upper bits.
    for (int i = 0; i < 20; i += 2)
        checksum ^= static_cast<uchar>(placeable[i]) | static_cast<uchar>(placeable[i + 1]) << 8;
    Put16(placeable, checksum);
    QByteArray wmf;
    for (int word : {1, 9, 0x300}) Put16(wmf, word);
    Put32(wmf, 9 + 3);  // size in words: the header and the end record
    Put16(wmf, 0);
    // The largest record's size in words, which is the end record's, as no other follows the
    // header.
    Put32(wmf, 3);
    Put16(wmf, 0);
    Put32(wmf, 3);  // the end record
    Put16(wmf, 0);
    return placeable + wmf;
}

TEST_F(LoaderTest, MetafilesGoToTheMetafileReaderWhateverTheirName) {
    const PicturePtr picture = load("drawing.bmp", EmptyPlaceableWmf());
    EXPECT_EQ(picture->naturalTwips(), QSizeF(1440, 720));
    EXPECT_EQ(picture->render(QSize(30, 15), {}).size(), QSize(30, 15));
}

TEST_F(LoaderTest, LargeJpegRendersAtPreviewSizeAndRefusesAFullDecodeOverTheBound) {
    // A picture this large still loads and reports its full size: 6000 x 15 = 90000 twips across.
    // The second one shows that loading and a small preview stay possible where a render at 9000 x
    // 8000 is refused.
    const PicturePtr photo = load("photo.jpg", Jpeg(QSize(6000, 4000)));
    EXPECT_EQ(photo->naturalTwips(), QSizeF(90000, 60000));
    const QImage preview = photo->render(QSize(149, 99), {});
    EXPECT_EQ(preview.size(), QSize(149, 99));
    ExpectQuadrants(preview);

    QImage grey(9000, 8000, QImage::Format_Grayscale8);  // 288 MB at 32 bits a pixel
    grey.fill(90);
    const PicturePtr huge = load("huge.jpg", Encode(grey, "JPEG"));
    EXPECT_EQ(huge->naturalTwips(), QSizeF(135000, 120000));
    EXPECT_TRUE(Near(huge->render(QSize(149, 132), {}).pixel(70, 70), qRgb(90, 90, 90), 4));
    EXPECT_THROW(huge->render(QSize(9000, 8000), {}), Error);
}

// Puts the low byte first, as GIF stores its numbers: 60000 is 0xEA60 and becomes the bytes 60 EA.
QByteArray Big16(int value) { return QByteArray({char(value & 255), char(value >> 8)}); }

// A GIF whose screen and first image claim 60000 x 60000 pixels.
QByteArray HugeGif() {
    QByteArray gif = Gif();
    // Bytes 6 to 9 hold the screen's width and height.
    gif.replace(6, 4, Big16(60000) + Big16(60000));
    const int flags = static_cast<uchar>(gif[10]);
    // The search for the image descriptor's "," starts past the 13 header bytes and the global
    // colour table, where a colour byte could have the same value. The table takes 3 << ((flags &
    // 7) + 1) bytes: with two colours the low bits are 0, which gives 6 bytes and a start at 19.
    // Width and height lie 5 bytes into the descriptor.
    const qsizetype descriptor = gif.indexOf(',', 13 + ((flags & 0x80) ? 3 << ((flags & 7) + 1) : 0));
    return gif.replace(descriptor + 5, 4, Big16(60000) + Big16(60000));
}

// An icon whose PNG image claims 30000 x 30000 pixels.
QByteArray HugeIcon() {
    QByteArray ico = WriteIcon(1, {IconPng(16, kGreen)});
    // 0x7530 is 30000, high byte first as PNG stores it. Width and height directly follow the
    // "IHDR" name, 4 bytes each.
    const char side[] = {0, 0, 0x75, 0x30};
    const qsizetype ihdr = ico.indexOf("IHDR");
    return ico.replace(ihdr + 4, 4, side, 4).replace(ihdr + 8, 4, side, 4);
}

// Formats decoded whole cannot preview a huge picture scaled: it is refused
// before its pixels are allocated, whatever the data holds.
TEST_F(LoaderTest, AHugeGifOrIconIsRefusedBeforeDecoding) {
    // HugeGif() changes only the sizes in this same file, so its refusal below comes from the
    // claimed size and not from a GIF that never loaded.
    ASSERT_NO_THROW(load("small.gif", Gif()));
    EXPECT_THROW(load("huge.gif", HugeGif()), Error);
    EXPECT_THROW(load("huge.ico", HugeIcon()), Error);
}

TEST_F(LoaderTest, GifShowsItsFirstFrame) {
    const PicturePtr picture = load("anim.gif", Gif());
    EXPECT_EQ(picture->naturalTwips(), QSizeF(90, 60));
    const QImage image = picture->render(QSize(6, 4), {});
    // Opposite corners are checked, so blue, the palette's other colour, must not show at either
    // end.
    EXPECT_EQ(image.pixel(0, 0), kRed);
    EXPECT_EQ(image.pixel(5, 3), kRed);
}

TEST_F(LoaderTest, IconsShowTheLargestThenDeepestEntry) {
    // The wanted entry stands first, last or in the middle, so picking by position fails. Size
    // goes before depth: in the last case a 48-pixel entry of depth 1 beats a 32-pixel one of
    // depth 4. An icon directory keeps each side in one byte, where 0 means 256, so the 256-pixel
    // entry must not rank as the smallest.
    const struct {
        const char* name;
        QByteArray bytes;
        int side;
        QRgb colour;
    } cases[] = {
        {"largest-last.ico", WriteIcon(1, {IconDib(16, kRed), IconDib(32, kBlue)}), 32, kBlue},
        {"largest-first.ico", WriteIcon(1, {IconDib(48, kGreen), IconDib(32, kBlue), IconDib(16, kRed)}), 48, kGreen},
        {"deepest-of-equals.ico", WriteIcon(1, {IconDib(32, kYellow, 4), IconDib(32, kGreen), IconDib(32, kRed, 8)}),
         32, kGreen},
        {"png-entry-256.ico", WriteIcon(1, {IconDib(48, kRed), IconPng(256, kBlue)}), 256, kBlue},
        {"cursor.cur", WriteIcon(2, {IconDib(32, kYellow)}), 32, kYellow},
        {"cursor-two-sizes.cur", WriteIcon(2, {IconDib(32, kYellow, 4), IconDib(48, kRed, 1)}), 48, kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PicturePtr picture = load(c.name, c.bytes);
        EXPECT_EQ(picture->naturalTwips(), QSizeF(c.side * 15, c.side * 15));
        EXPECT_EQ(picture->render(QSize(c.side, c.side), {}).pixel(c.side / 2, c.side / 2), c.colour);
        EXPECT_EQ(picture->render(QSize(5, 5), {}).pixel(2, 2), c.colour);
    }
}

// No bytes are kept: each new render reads the file again, and a file that
// has changed since it was loaded fails cleanly instead of drawing something else.
TEST_F(LoaderTest, ANewRenderReadsTheFileAgainAndFailsWhenItHasChanged) {
    // The other version has its sides swapped, so a rewritten file is a valid picture of another
    // shape. GIF, icons and metafiles are not listed: the loader hands their decoders the bytes
    // without the source, so they have no file to go back to.
    const struct {
        const char* kind;
        QByteArray original, other;
    } kinds[] = {
        {"jpg", Jpeg(QSize(64, 48)), Jpeg(QSize(48, 64))},
        {"bmp", Bmp(QSize(64, 48)), Bmp(QSize(48, 64))},
        {"png", Encode(Quadrants(QSize(64, 48)), "PNG"), Encode(Quadrants(QSize(48, 64)), "PNG")},
        {"webp", Encode(Quadrants(QSize(64, 48)), "WEBP"), Encode(Quadrants(QSize(48, 64)), "WEBP")},
        {"tif", Encode(Quadrants(QSize(64, 48)), "TIFF"), Encode(Quadrants(QSize(48, 64)), "TIFF")},
        {"heic", test_kinds::WriteHeif(Quadrants(QSize(64, 48))), test_kinds::WriteHeif(Quadrants(QSize(48, 64)))},
        {"jxl", test_kinds::WriteJxl({Quadrants(QSize(64, 48))}), test_kinds::WriteJxl({Quadrants(QSize(48, 64))})},
    };
    const struct {
        const char* name;
        std::function<void(const QString& path, const QByteArray& other)> change;
    } changes[] = {
        {"deleted", [](const QString& path, const QByteArray&) { QFile::remove(path); }},
        {"cut short", [](const QString& path, const QByteArray&) { QFile::resize(path, 20); }},
        {"rewritten",
         [](const QString& path, const QByteArray& other) {
             // QFile's destructor flushes and closes at the end of the lambda, so the next render
             // meets the new content.
             QFile f(path);
             f.open(QIODevice::WriteOnly);
             f.write(other);
         }},
        {"touched",
         [](const QString& path, const QByteArray&) {
             QFile f(path);
             // WriteOnly alone would empty the file; ReadWrite leaves its bytes as they were, so
             // that only the time changes.
             f.open(QIODevice::ReadWrite);
             // A whole minute, so that the time differs even on a file system with coarse time
             // stamps. The render must fail although the content is the same.
             f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addSecs(-60),
                           QFileDevice::FileModificationTime);
         }},
    };
    for (const auto& k : kinds) {
        for (const auto& c : changes) {
            SCOPED_TRACE(std::string(k.kind) + ", " + c.name);
            const QString path = dir_.write(QString(c.name) + "." + k.kind, k.original);
            const PicturePtr picture = LoadPicture(path);
            ExpectQuadrants(picture->render(QSize(32, 24), {}));
            ExpectQuadrants(picture->render(QSize(16, 12), {}));
            c.change(path, k.other);
            // A size not asked for before, so an image left from the two renders above could not
            // serve as the answer.
            EXPECT_THROW(picture->render(QSize(20, 15), {}), Error);
        }
    }
}

TEST_F(LoaderTest, RenderGivesExactlyTheSizeAskedForWithinTheBound) {
    const PicturePtr picture = load("p.bmp", Bmp(QSize(40, 20)));
    // An empty or negative size gives a null image, not an Error. The sizes after it show that the
    // picture's 2:1 shape is not kept: the caller gets 3 x 50 if it asks for that.
    EXPECT_TRUE(picture->render(QSize(0, 10), {}).isNull());
    EXPECT_TRUE(picture->render(QSize(-3, -3), {}).isNull());
    EXPECT_EQ(picture->render(QSize(3, 50), {}).size(), QSize(3, 50));
    EXPECT_EQ(picture->render(QSize(400, 10), {}).size(), QSize(400, 10));
    ExpectQuadrants(picture->render(QSize(160, 80), {}), 0);
    // The bound holds for the size asked for, however small the picture itself is.
    EXPECT_THROW(picture->render(QSize(9000, 8000), {}), Error);
}

TEST_F(LoaderTest, RendersFromSeveralThreadsAtOnce) {
    const PicturePtr pictures[] = {load("t.bmp", Bmp(QSize(300, 200))), load("t.jpg", Jpeg(QSize(300, 200))),
                                   load("t.ico", Ico())};
    // The threads only count mismatches, and the one expectation is checked after they have all
    // been joined.
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    // t is captured by value because the loop goes on changing it while the threads run. The other
    // locals are captured by reference, which holds since every thread is joined before they go
    // out of scope.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 30; ++i) {
                // Threads with an odd and an even t ask for different sizes at the same step: at i
                // = 0, thread 0 wants 60 x 40 and thread 1 wants 149 x 99.
                const QSize size = (i + t) % 2 ? QSize(149, 99) : QSize(60, 40);
                for (const PicturePtr& picture : pictures)
                    if (picture->render(size, {}).size() != size) ++wrong;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(PictureFromImage, MeasuresDeviceIndependentPixels) {
    QImage image = Quadrants(QSize(32, 32));
    // At a ratio of 2, 32 pixels count as 16, hence 16 x 15 = 240 twips. A render is asked for in
    // real pixels and comes back with a ratio of 1, so all 32 are there to be used.
    image.setDevicePixelRatio(2);
    const PicturePtr picture = PictureFromImage(image);
    EXPECT_EQ(picture->naturalTwips(), QSizeF(240, 240));
    const QImage sharp = picture->render(QSize(32, 32), {});
    EXPECT_EQ(sharp.devicePixelRatio(), 1.0);
    EXPECT_EQ(sharp.pixel(7, 7), kRed);
    EXPECT_EQ(sharp.pixel(24, 24), kYellow);
    ExpectQuadrants(picture->render(QSize(12, 12), {}), 0);
    EXPECT_THROW(PictureFromImage(QImage()), Error);
}

// Files that once broke the loader, named by what they broke: each fails
// with Error or renders at the preview's size.
TEST(PictureFixtures, LoadOrFailCleanly) {
    // The folder is found from this source file's path as compiled in, so the test needs the
    // source tree in place when it runs.
    const QDir testdata(QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath("../picture/testdata"));
    const QStringList names = testdata.entryList(QDir::Files);
    // With a missing or empty folder the loop would check nothing and still pass.
    ASSERT_FALSE(names.isEmpty()) << testdata.path().toStdString();
    for (const QString& name : names) {
        try {
            EXPECT_EQ(LoadPicture(testdata.filePath(name))->render(QSize(149, 149), {}).size(), QSize(149, 149))
                << name.toStdString();
        } catch (const Error&) {}
    }
}

}  // namespace
}  // namespace platform
