#include "platform/core/error.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/test_writer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <random>
#include <span>

namespace {

using metafile::testing::EmfWriter;
using metafile::testing::Fields;
using metafile::testing::WmfWriter;

constexpr std::uint16_t kSetMapMode = 0x0103;
constexpr std::uint16_t kSetWindowExt = 0x020C;
constexpr std::uint16_t kPolygon = 0x0324;
constexpr std::uint16_t kCreateBrush = 0x02FC;
constexpr std::uint16_t kRestoreDc = 0x0127;

// The square covers 100 to 900 of a box 1000 wide, so the centre is red at any render size. The
// brush is object 0, the first slot a WMF hands out.
QByteArray RedSquareWmf() {
    return WmfWriter()
        .brush(Qt::red)
        .select(0)
        .rect(100, 100, 900, 900)
        .placeable(QRect(QPoint(0, 0), QPoint(1000, 1000)), 1440);
}

// 2646 hundredths of a millimetre are 2646 / 2540 * 96 = 100 pixels at 96 dpi, to match the
// square's coordinates.
QByteArray RedSquareEmf() {
    return EmfWriter().brush(1, Qt::red).select(1).rect(10, 10, 90, 90).file(QRect(QPoint(0, 0), QPoint(2646, 2646)));
}

TEST(MetafileRecognition, TellsMetafilesFromOtherFiles) {
    struct Case {
        const char* name;
        QByteArray head;
        bool metafile;
    };
    // The EMF signature is at byte 40 of the header, after type, size, bounds and frame, so the
    // first 40 bytes stop just short of it while 64 include it. The type alone is not enough to
    // call a file an EMF.
    const Case cases[] = {
        {"placeable WMF", RedSquareWmf().left(64), true},
        {"plain WMF", WmfWriter().plain(), true},
        {"EMF", RedSquareEmf().left(64), true},
        {"BMP", QByteArray("BM\x36\x00\x00\x00\x00\x00\x00\x00", 10), false},
        {"empty", QByteArray(), false},
        {"EMF type without signature", RedSquareEmf().left(40), false},
        {"WMF header with a wrong version", Fields().u16(1).u16(9).u16(0x0200).data(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::LooksLikeMetafile(c.head), c.metafile) << c.name;
}

TEST(MetafileNaturalSize, FromPlaceableBoundsAndUnitsPerInch) {
    struct Case {
        QRect box;
        std::uint16_t inch;
        QSizeF twips;
    };
    // The size is the difference of the corners times 1440 / inch: 576 units at 576 to the inch
    // give 1440 twips, and -50 to 50 at 96 gives 100 * 15 = 1500. QRect's own width() would be one
    // more, as it counts both corners. The last case must not be rounded.
    const Case cases[] = {
        {QRect(QPoint(0, 0), QPoint(1440, 720)), 1440, {1440, 720}},
        {QRect(QPoint(0, 0), QPoint(576, 288)), 576, {1440, 720}},
        {QRect(QPoint(-50, -20), QPoint(50, 80)), 96, {1500, 1500}},
        {QRect(QPoint(0, 0), QPoint(3200, 100)), 1440, {3200, 100}},
        {QRect(QPoint(0, 0), QPoint(1000, 300)), 2540, {1000 * 1440.0 / 2540, 300 * 1440.0 / 2540}},
    };
    for (const Case& c : cases) {
        const auto picture = platform::LoadMetafile(WmfWriter().rect(0, 0, 10, 10).placeable(c.box, c.inch));
        EXPECT_NEAR(picture->naturalTwips().width(), c.twips.width(), 1e-9) << c.inch;
        EXPECT_NEAR(picture->naturalTwips().height(), c.twips.height(), 1e-9) << c.inch;
    }
}

TEST(MetafileNaturalSize, PlainWmfTakesItsWindowExtent) {
    // As 96-dpi pixels (15 twips each) unless a metric mapping mode comes first.
    const QByteArray pixels = WmfWriter().window(0, 0, 320, 200).rect(0, 0, 10, 10).plain();
    EXPECT_EQ(platform::LoadMetafile(pixels)->naturalTwips(), QSizeF(4800, 3000));
    // Mode 3 counts hundredths of a millimetre, so 2540 is one inch or 1440 twips. The mode has to
    // come before the window extent.
    const QByteArray himetric = WmfWriter().record(kSetMapMode, Fields().u16(3)).window(0, 0, 2540, 1270).plain();
    EXPECT_EQ(platform::LoadMetafile(himetric)->naturalTwips(), QSizeF(1440, 720));
    // The record stores height before width, so the width is the second value, 3200 / 15 = 213 in
    // integer division.
    const QByteArray fractional = WmfWriter().record(kSetWindowExt, Fields().i16s({10, 3200 / 15})).plain();
    EXPECT_NEAR(platform::LoadMetafile(fractional)->naturalTwips().width() / 15, 213, 1e-9);
}

TEST(MetafileNaturalSize, EmfFrameInHundredthsOfAMillimetre) {
    struct Case {
        QRect frame;
        QSizeF twips;
    };
    // An inch is 2540 units. The second frame starts at 100, which shows that the size is a
    // difference: 2640 - 100 = 2540 gives 1440.
    const Case cases[] = {
        {QRect(QPoint(0, 0), QPoint(2540, 1270)), {1440, 720}},
        {QRect(QPoint(100, 100), QPoint(2640, 5180)), {1440, 2880}},
        {QRect(QPoint(0, 0), QPoint(6773, 2540)), {6773 * 1440.0 / 2540, 1440}},
    };
    for (const Case& c : cases) {
        const QSizeF twips = platform::LoadMetafile(EmfWriter().file(c.frame))->naturalTwips();
        EXPECT_NEAR(twips.width(), c.twips.width(), 1e-6);
        EXPECT_NEAR(twips.height(), c.twips.height(), 1e-6);
    }
    const QSizeF px =
        platform::LoadMetafile(EmfWriter().file(QRect(QPoint(0, 0), QPoint(12000, 1))))->naturalTwips() / 15;
    EXPECT_NEAR(px.width(), 12000 * 96 / 2540.0, 1e-6) << "non-integer pixel sizes are kept";
}

TEST(MetafileNaturalSize, EmfWithoutFrameFallsBackToItsBounds) {
    // 96 device pixels that measure 25 mm.
    const QByteArray file = EmfWriter().file(QRect(), QRect(0, 0, 96, 48), QSize(96, 96), QSize(25, 25));
    const QSizeF twips = platform::LoadMetafile(file)->naturalTwips();
    // 25 mm are 25 * 1440 / 25.4 = 1417.3 twips. The bounds are half as high as wide; the height
    // may be off by one twip.
    EXPECT_NEAR(twips.width(), 25 * 1440 / 25.4, 1e-6);
    EXPECT_NEAR(twips.height(), twips.width() / 2, 1);
}

TEST(MetafileLoad, RejectsFilesWithoutAUsableSize) {
    QByteArray emfHeaderOnly = RedSquareEmf().left(80);
    // These fail for want of a size or of the header that holds it: the box from x = 5 to x = 5
    // has no width, 22 bytes are the placeable header alone, and 80 bytes are fewer than the 88 of
    // the shortest EMF header.
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"not a metafile", QByteArray(200, 'x')},
        {"placeable with zero units per inch", WmfWriter().placeable(QRect(0, 0, 100, 100), 0)},
        {"placeable with an empty box", WmfWriter().placeable(QRect(QPoint(5, 5), QPoint(5, 90)), 1440)},
        {"placeable without its WMF header", RedSquareWmf().left(22)},
        {"plain without a window extent", WmfWriter().rect(0, 0, 10, 10).plain()},
        {"plain with a zero window extent", WmfWriter().window(0, 0, 0, 100).plain()},
        {"EMF cut inside its header", emfHeaderOnly},
        {"EMF with empty frame and bounds", EmfWriter().file(QRect(), QRect())},
    };
    for (const auto& [name, bytes] : cases) EXPECT_THROW(platform::LoadMetafile(bytes), platform::Error) << name;
}

// Works on its own copy of the file and writes the value low byte first, as both formats store
// numbers. The four bytes from at on must lie inside the file.
QByteArray WithStated32(QByteArray file, int at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
    return file;
}

// A file that ends before its header says, and before its end record, was cut
// short; a record whose size cannot be right was damaged. Either shows what
// the records before the cut draw, and fails only when they draw nothing. A
// header that only overstates the size of a complete file is forgiven, and so
// are bytes after the end record.
TEST(MetafileLoad, FilesCutShortOrDamagedShowWhatTheyHold) {
    const QByteArray wmf = RedSquareWmf();
    const QByteArray plainWmf =
        WmfWriter().window(0, 0, 100, 100).brush(Qt::red).select(0).rect(10, 10, 90, 90).plain();
    const QByteArray emf = RedSquareEmf();
    const int wmfFirstRecord = 22 + 18, emfFirstRecord = 108;
    const std::pair<const char*, QByteArray> nothingDrawn[] = {
        {"placeable WMF cut inside its square", wmf.chopped(10)},
        {"EMF cut inside its square", emf.chopped(30)},
        {"WMF record larger than the file", WithStated32(wmf, wmfFirstRecord, 0x10000)},
        {"WMF record of no size", WithStated32(wmf, wmfFirstRecord, 0)},
        {"EMF record larger than the file", WithStated32(emf, emfFirstRecord + 4, 0x10000)},
        {"EMF record of an odd size", WithStated32(emf, emfFirstRecord + 4, 26)},
    };
    for (const auto& [name, bytes] : nothingDrawn) EXPECT_THROW(platform::LoadMetafile(bytes), platform::Error) << name;

    const QRect box(QPoint(0, 0), QPoint(1000, 1000));
    const std::pair<const char*, QByteArray> cutAfterTheSquare[] = {
        {"placeable WMF without its end record", wmf.chopped(6)},
        {"plain WMF without its end record", plainWmf.chopped(6)},
        {"EMF without its end record", emf.chopped(20)},
        {"WMF record past the end after the square", WmfWriter()
                                                         .brush(Qt::red)
                                                         .select(0)
                                                         .rect(100, 100, 900, 900)
                                                         .rawRecord(0x10000, kPolygon)
                                                         .placeable(box, 1440)},
        {"EMF record past the end after the square", EmfWriter()
                                                         .brush(1, Qt::red)
                                                         .select(1)
                                                         .rect(10, 10, 90, 90)
                                                         .rawRecord(3, 0x10000)
                                                         .file(QRect(QPoint(0, 0), QPoint(2646, 2646)))},
    };
    const std::pair<const char*, QByteArray> whole[] = {
        {"WMF whose header overstates its size", WithStated32(wmf, 22 + 6, static_cast<std::uint32_t>(wmf.size()))},
        {"EMF whose header overstates its size", WithStated32(emf, 48, static_cast<std::uint32_t>(emf.size() * 2))},
        {"WMF with bytes after its end record", wmf + QByteArray(40, '\x7f')},
        {"EMF with bytes after its end record", emf + QByteArray(40, '\x7f')},
    };
    using Cases = std::span<const std::pair<const char*, QByteArray>>;
    for (const Cases cases : {Cases(cutAfterTheSquare), Cases(whole)}) {
        for (const auto& [name, bytes] : cases) {
            const QImage drawn = platform::LoadMetafile(bytes)->render(QSize(40, 40), {});
            EXPECT_EQ(drawn.pixel(20, 20), qRgb(255, 0, 0)) << name;
            EXPECT_EQ(drawn.pixel(1, 1), qRgb(255, 255, 255)) << name;
        }
    }
}

// Every damaged file either fails to load with platform::Error or draws; the
// sanitizers catch any read outside the file.
void ExpectLoadsOrFails(const QByteArray& bytes) {
    // Other exceptions are left to escape, and the test framework then reports them as failures.
    try {
        const auto picture = platform::LoadMetafile(bytes);
        EXPECT_FALSE(picture->render(QSize(40, 40), {}).isNull());
    } catch (const platform::Error&) {}
}

QByteArray RichWmf() {
    WmfWriter w;
    w.window(0, 0, 100, 100).brush(Qt::blue).pen(Qt::red, 3).select(0).select(1);
    w.record(kPolygon, Fields().u16(3).i16s({10, 10, 90, 10, 50, 90}));
    // The three characters need a pad byte, so that the 16-bit spacings after them start on an
    // even offset.
    w.record(0x0A32, Fields().i16s({50, 10, 3}).u16(2).i16s({0, 0, 50, 50}).bytes("abc").pad(2).i16s({5, 5, 5}));
    w.record(0x0F43, Fields()
                         .u32(0x00CC0020)
                         .u16(0)
                         .i16s({2, 2, 0, 0, 40, 40, 10, 10})
                         .bytes(metafile::testing::Dib(24, {{Qt::red, Qt::green}, {Qt::blue, Qt::white}})));
    w.record(0x081A, Fields().i16s({0, 100, 50, 0, 90, 90, 10, 10}));
    return w.placeable(QRect(0, 0, 100, 100), 96);
}

QByteArray RichEmf() {
    EmfWriter w;
    w.brush(1, Qt::green).select(1).pen(2, Qt::black, 2).select(2);
    w.record(59)
        .record(27, Fields().i32s({10, 10}))
        .record(54, Fields().i32s({90, 50}))
        .record(61)
        .record(60)
        .record(63, Fields().i32s({0, 0, 0, 0}));
    w.record(3, Fields().i32s({0, 0, 0, 0}).u32(3).i32s({10, 90, 50, 10, 90, 90}));
    const QByteArray dib = metafile::testing::Dib(8, {{Qt::red, Qt::blue}}, {Qt::red, Qt::blue});
    w.record(81, metafile::testing::StretchDiBitsFields({10, 10, 30, 30}, {2, 1}, dib));
    return w.file(QRect(QPoint(0, 0), QPoint(2646, 2646)));
}

TEST(MetafileLoad, EveryTruncationOfAFileLoadsOrFailsCleanly) {
    for (const QByteArray& file : {RichWmf(), RichEmf()}) {
        // Starts with the empty file and ends with the whole one, so a cut falls at every byte.
        for (qsizetype n = 0; n <= file.size(); ++n) ExpectLoadsOrFails(file.left(n));
    }
}

TEST(MetafileLoad, RandomlyDamagedFilesLoadOrFailCleanly) {
    // The fixed seed repeats the same damage from run to run, though the positions can differ
    // between standard libraries, as the distribution's method is left to them. Some of the four
    // writes may hit the same place or leave a byte as it was.
    std::mt19937 random(12345);
    for (const QByteArray& file : {RichWmf(), RichEmf()}) {
        for (int round = 0; round < 300; ++round) {
            QByteArray damaged = file;
            for (int flips = 0; flips < 4; ++flips) {
                const auto at = std::uniform_int_distribution<qsizetype>(0, damaged.size() - 1)(random);
                damaged[at] = static_cast<char>(random() & 0xFF);
            }
            ExpectLoadsOrFails(damaged);
        }
    }
}

// A record of size zero would keep a reader on the spot if it advanced by the stated size, and a
// huge count or a line of four billion units could keep it busy almost without end. Mind the
// argument order: the WMF rawRecord takes size then function, the EMF one type then size.
TEST(MetafileLoad, HostileRecordsDrawLessButNeverHang) {
    struct Case {
        const char* name;
        QByteArray file;
    };
    const QRect box(QPoint(0, 0), QPoint(100, 100));
    // Several values are picked to wrap in 32 bits and then look small: 0x40000000 counts of 4
    // bytes make 0, and offset 0xFFFFFFF0 plus length 40 makes 24. The dashed line's length,
    // 4000000000, does not fit a signed 32-bit number, and 3e38 times 3e38 is past the largest
    // float, about 3.4e38.
    const Case cases[] = {
        {"WMF record of size zero",
         WmfWriter().rawRecord(0, kCreateBrush).brush(Qt::red).rect(0, 0, 50, 50).placeable(box, 96)},
        {"WMF record larger than the file",
         WmfWriter().rawRecord(0x7FFFFFFF, kPolygon, Fields().u16(3)).placeable(box, 96)},
        {"WMF polygon with a huge count",
         WmfWriter().record(kPolygon, Fields().u16(65535).i16s({1, 2})).placeable(box, 96)},
        {"WMF poly-polygon with huge counts",
         WmfWriter().record(0x0538, Fields().u16(65535).u16(65535).u16(65535)).placeable(box, 96)},
        {"WMF restore far beyond the saved states",
         WmfWriter().record(kRestoreDc, Fields().i16(-30000)).placeable(box, 96)},
        {"WMF text longer than its record",
         WmfWriter().record(0x0521, Fields().u16(60000).bytes("ab")).placeable(box, 96)},
        {"EMF record of size zero", EmfWriter().rawRecord(43, 0).rect(0, 0, 10, 10).file(box)},
        {"EMF record larger than the file", EmfWriter().rawRecord(43, 0x7FFFFFF0).file(box)},
        {"EMF record size not a multiple of four", EmfWriter().rawRecord(43, 13, QByteArray(5, '\0')).file(box)},
        {"EMF polygon with a huge count",
         EmfWriter().record(3, Fields().i32s({0, 0, 0, 0}).u32(0xFFFFFFFF).i32s({1, 2})).file(box)},
        {"EMF poly-polygon with huge counts",
         EmfWriter().record(8, Fields().i32s({0, 0, 0, 0}).u32(0x40000000).u32(0xFFFFFFFF).u32(7)).file(box)},
        {"EMF bitmap offsets outside the record",
         EmfWriter()
             .record(81, Fields().i32s({0, 0, 0, 0, 0, 0, 0, 0, 10, 10}).u32(0xFFFFFFF0).u32(40).u32(8).u32(0xFFFFFFFF))
             .file(box)},
        {"EMF text offset outside the record",
         EmfWriter()
             .record(
                 84,
                 Fields()
                     .i32s({0, 0, 0, 0})
                     .u32(1)
                     .f32(1)
                     .f32(1)
                     .i32s({0, 0})
                     .u32(0x7FFFFFFF)
                     .u32(0x7FFFFFF0)
                     .u32(0)
                     .i32s({0, 0, 0, 0})
                     .u32(0xFFFFFFF0))
             .file(box)},
        {"EMF dashed line across the whole coordinate range",
         EmfWriter()
             .pen(1, Qt::black, 0, 1)
             .select(1)
             .record(27, Fields().i32s({-2000000000, 50}))
             .record(54, Fields().i32s({2000000000, 60}))
             .record(42, Fields().i32s({-2000000000, -2000000000, 2000000000, 2000000000}))
             .file(box)},
        {"EMF world transform scaled beyond floats",
         EmfWriter()
             .record(35, Fields().f32(3e38f).f32(0).f32(0).f32(3e38f).f32(0).f32(0))
             .record(36, Fields().f32(3e38f).f32(0).f32(0).f32(3e38f).f32(0).f32(0).u32(2))
             .rect(0, 0, 10, 10)
             .record(30, Fields().i32s({0, 0, 5, 5}))
             .file(box)},
        {"EMF clip region with a huge count",
         EmfWriter().record(75, Fields().u32(64).u32(5).u32(32).u32(1).u32(0x7FFFFFFF).u32(0)).file(box)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectLoadsOrFails(c.file);
    }
}

TEST(MetafileLoad, FilesThatOnceBrokeTheLoaderLoadOrFailCleanly) {
    const QDir dir(QStringLiteral(QP_METAFILE_TESTDATA));
    const QStringList names = dir.entryList(QDir::Files);
    // An empty folder would let the loop below pass without testing a file.
    EXPECT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ExpectLoadsOrFails(file.readAll());
    }
}

TEST(MetafileLoad, HugeBitmapHeadersAreNotDecoded) {
    // A 100000 x 100000 bitmap header with a few bytes of pixels: skipped, the rest drawn.
    const QByteArray header =
        Fields().u32(40).i32(100000).i32(100000).u16(1).u16(24).u32(0).u32(0).i32(0).i32(0).u32(0).u32(0);
    WmfWriter w;
    w.record(
        0x0F43,
        Fields().u32(0x00CC0020).u16(0).i16s({10, 10, 0, 0, 100, 100, 0, 0}).bytes(header).bytes(QByteArray(64, 'x')));
    w.brush(Qt::red).select(0).rect(40, 40, 60, 60);
    const QImage image =
        metafile::testing::Render(w.placeable(QRect(QPoint(0, 0), QPoint(100, 100)), 96), QSize(100, 100));
    // The bitmap was to cover the whole picture from corner to corner, so white at (5, 5) shows
    // that none of it was drawn, and red in the middle that playback went on after it.
    EXPECT_TRUE(metafile::testing::Near(image.pixel(50, 50), Qt::red));
    EXPECT_TRUE(metafile::testing::Near(image.pixel(5, 5), Qt::white));
}

TEST(MetafileLoad, ManyObjectsAndSavedStatesStayBounded) {
    EmfWriter emf;
    // Past the table's limit new handles are dropped, known ones still replaced.
    for (std::uint32_t i = 0; i < 70000; ++i) emf.brush(i * 7919u, Qt::blue);
    // The largest number, 69999 * 7919 = 554322081, fits 32 bits, so the handles are distinct and
    // the last ones come after the table is full. Green is therefore dropped, selecting it changes
    // nothing, and the large rectangle is filled with the default white brush.
    emf.brush(69999u * 7919u, Qt::green).select(69999u * 7919u).rect(0, 0, 100, 100);
    for (int i = 0; i < 3000; ++i) emf.record(33);
    // Object 7919 * 3 was the fourth one made, well inside the limit, so it can still turn red. It
    // is selected after the restore, so the result does not depend on how many states were kept.
    emf.record(34, Fields().i32(-2000)).brush(7919 * 3, Qt::red).select(7919 * 3).rect(10, 10, 90, 90);
    const QImage image = metafile::testing::Render(emf.file(QRect(QPoint(0, 0), QPoint(2646, 2646))), QSize(100, 100));
    EXPECT_TRUE(metafile::testing::Near(image.pixel(50, 50), Qt::red));
    EXPECT_TRUE(metafile::testing::Near(image.pixel(5, 5), Qt::white)) << "the dropped green brush was not selected";
}

TEST(MetafileRender, EmptySizeGivesANullImage) {
    const auto picture = platform::LoadMetafile(RedSquareWmf());
    // A default QSize is -1 by -1 and counts as empty, as does one with a single zero side. A
    // usable size is met exactly, even 7 by 3 for a square picture.
    EXPECT_TRUE(picture->render(QSize(), {}).isNull());
    EXPECT_TRUE(picture->render(QSize(0, 10), {}).isNull());
    EXPECT_EQ(picture->render(QSize(7, 3), {}).size(), QSize(7, 3));
}

// Files that once broke the reader, named by what they broke: each fails to
// load with Error, or has a usable size and draws at the size asked for.
TEST(MetafileFixtures, LoadOrFailCleanly) {
    // The folder is found from this source file's path as the compiler saw it, so the sources must
    // be reachable under that path when the test runs.
    const QDir testdata(QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath("testdata"));
    const QStringList names = testdata.entryList(QDir::Files);
    ASSERT_FALSE(names.isEmpty()) << testdata.path().toStdString();
    for (const QString& name : names) {
        QFile file(testdata.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        // A fixture passes by failing with Error as well; the size checks apply once it has
        // loaded. A zero size must have been refused by then.
        try {
            const auto picture = platform::LoadMetafile(file.readAll());
            EXPECT_GT(picture->naturalTwips().width(), 0) << name.toStdString();
            EXPECT_GT(picture->naturalTwips().height(), 0) << name.toStdString();
            EXPECT_EQ(picture->render(QSize(149, 120), {}).size(), QSize(149, 120)) << name.toStdString();
        } catch (const platform::Error&) {}
    }
}

}  // namespace
