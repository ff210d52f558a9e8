/*
 * Draws two fuller pictures, a WMF house and an EMF chart, and checks them at several sizes and
 * from several threads. HouseWmf and ChartEmf return complete files as bytes, which LoadMetafile
 * turns into objects that render at the size asked for. The pictures are laid out in their own
 * units, so each probe is a unit position scaled to the picture's size. Drawing order matters,
 * because later shapes cover earlier ones and a selected pen or brush stays in use until another
 * replaces it.
 */
#include "platform/metafile/metafile.h"
#include "platform/metafile/test_writer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using metafile::testing::EmfWriter;
using metafile::testing::Fields;
using metafile::testing::Near;
using metafile::testing::WmfWriter;

// A clip-art-like WMF in a 2000 x 1000 unit window: sky, sun, a house with a
// hatched roof, a path-less polyline fence and a caption.
QByteArray HouseWmf() {
    WmfWriter w;
    w.window(0, 0, 2000, 1000);
    w.brush(QColor(150, 200, 255)).select(0).pen(Qt::black, 0, 5).select(1).rect(0, 0, 2000, 1000);  // 0 brush, 1 null
                                                                                                     // pen
    w.brush(QColor(255, 220, 0)).select(2).record(0x0418, Fields().i16s({350, 1850, 50, 1550}));     // sun
    // The 12-unit pen becomes slot 4 and also outlines the roof and windows, until the fence
    // selects its own. Centred on the wall's left edge at 400, it covers 394 to 406, which the
    // sharpness check relies on.
    w.brush(QColor(200, 60, 40)).select(3).pen(Qt::black, 12).select(4).rect(400, 450, 1100, 950);   // house
    w.brush(QColor(90, 40, 20), 2, 5).select(5);
    w.record(0x0324, Fields().u16(3).i16s({350, 450, 750, 150, 1150, 450}));         // roof
    w.brush(Qt::white).select(6).rect(520, 550, 680, 700).rect(820, 550, 980, 700);  // windows
    w.pen(QColor(0, 120, 0), 20).select(7);
    w.record(0x0325, Fields().u16(5).i16s({1200, 950, 1300, 800, 1400, 950, 1500, 800, 1600, 950}));  // fence
    QByteArray face = QByteArrayLiteral("DejaVu Sans");
    // The face name is a field of 32 bytes, so the short name is filled up with zeros.
    face.resize(32, '\0');
    w.record(0x02FB, Fields().i16s({-120, 0, 0, 0, 700}).bytes(QByteArray(8, '\0')).bytes(face)).select(8);
    // The background mode is transparent, so the caption leaves no box behind it, and alignment 6
    // centres the text on x = 1000, the middle of the window.
    w.record(0x0102, Fields().u16(1)).record(0x012E, Fields().u16(6));
    w.record(0x0521, Fields().u16(4).bytes("Home").i16s({130, 1000}));
    // 2000 x 1000 units at 1000 units an inch make 2 x 1 inches, or 2880 x 1440 twips, the natural
    // size the test expects.
    return w.placeable(QRect(QPoint(0, 0), QPoint(2000, 1000)), 1000);
}

// A chart-like EMF in MM_ANISOTROPIC: bars, an axis, a pie slice, rotated text.
QByteArray ChartEmf() {
    EmfWriter w;
    // Map mode 8 scales both axes freely: 1000 window units fall on 400 device units, so one unit
    // is 0.4 of a pixel in a 400-pixel picture.
    w.record(17, Fields().u32(8)).record(9, Fields().i32s({1000, 1000})).record(11, Fields().i32s({400, 400}));
    const QColor bars[] = {QColor(40, 90, 200), QColor(220, 120, 30), QColor(60, 170, 80)};
    // EMF records name their object numbers themselves, here 10 to 12. The bars stand on y = 800
    // and grow by 120 units each: the first spans x 150 to 300 from y 560, the last x 550 to 700
    // from y 320.
    for (int i = 0; i < 3; ++i) {
        w.brush(10 + i, bars[i]).select(10 + i);
        w.rect(150 + i * 200, 800 - (i + 2) * 120, 300 + i * 200, 800);
    }
    w.pen(20, Qt::black, 6).select(20);
    w.record(27, Fields().i32s({100, 100})).record(54, Fields().i32s({100, 800})).record(54, Fields().i32s({800, 800}));
    w.brush(21, QColor(200, 40, 120)).select(21).record(47, Fields().i32s({650, 80, 950, 380, 950, 230, 800, 80}));
    QByteArray face;
    // EMF takes the face name in UTF-16, so each ASCII letter becomes 16 bits, and 64 bytes hold
    // the 32 units of the field.
    for (char c : QByteArray("DejaVu Sans")) face += Fields().u16(static_cast<std::uint8_t>(c)).data();
    face.resize(64, '\0');
    w.record(82, Fields().u32(30).i32s({-60, 0, 900, 900, 400}).u32(0).u32(0).bytes(face)).select(30);
    w.record(18, Fields().u32(1));
    // Five letters take 10 bytes and are padded to 12, because EMF records are a multiple of four
    // bytes long.
    const QByteArray text = Fields().u16('S').u16('a').u16('l').u16('e').u16('s').pad(4);
    // The 76 is the offset of the text from the start of the record: 8 bytes of type and size and
    // 68 bytes of fields before the string. A field added or dropped here must change it. The last
    // zero says that no advances follow.
    w.record(84, Fields()
                     .i32s({0, 0, 0, 0})
                     .u32(1)
                     .f32(1)
                     .f32(1)
                     .i32s({60, 600})
                     .u32(5)
                     .u32(76)
                     .u32(0)
                     .i32s({0, 0, -1, -1})
                     .u32(0)
                     .bytes(text));
    // The device is 1000 pixels over 250 mm, 4 a millimetre. The frame of 10000 hundredths is 100
    // mm, so it spans 400 device pixels, just the viewport set above.
    return w.file(QRect(QPoint(0, 0), QPoint(10000, 10000)), {}, QSize(1000, 1000), QSize(250, 250));
}

TEST(MetafileShowcase, DrawsSharplyAtEverySize) {
    const auto house = platform::LoadMetafile(HouseWmf());
    EXPECT_EQ(house->naturalTwips(), QSizeF(2880, 1440));
    for (const QSize size : {QSize(149, 75), QSize(1600, 800)}) {
        const QImage image = house->render(size, {});
        // Takes positions as fractions, so one set of probes serves both sizes: 0.85 across is
        // column 126 of 149 and column 1360 of 1600.
        const auto at = [&](double fx, double fy) {
            return image.pixel(int(fx * size.width()), int(fy * size.height()));
        };
        EXPECT_TRUE(Near(at(0.85, 0.2), QColor(255, 220, 0))) << "sun at " << size.width();
        EXPECT_TRUE(Near(at(0.05, 0.05), QColor(150, 200, 255))) << "sky";
        EXPECT_TRUE(Near(at(0.3, 0.85), QColor(200, 60, 40))) << "wall";
        EXPECT_TRUE(Near(at(0.3, 0.62), Qt::white)) << "window";
    }
    // Edges are drawn at the size shown, not scaled up from a small bitmap.
    const QImage big = house->render(QSize(2000, 1000), {});
    // At this size one unit is one pixel. The loop stops a pixel short of either end of the
    // outline, and the probes at 392 and 408 lie two pixels beyond it.
    for (int x = 395; x <= 405; ++x)
        EXPECT_TRUE(Near(big.pixel(x, 700), Qt::black, 60)) << "the wall's 12-unit outline at " << x;
    EXPECT_TRUE(Near(big.pixel(392, 700), QColor(150, 200, 255))) << "and no blur beyond it";
    EXPECT_TRUE(Near(big.pixel(408, 700), QColor(200, 60, 40)));
    metafile::testing::SaveForViewing(house->render(QSize(600, 300), {}), QStringLiteral("metafile_house_wmf"));
    metafile::testing::SaveForViewing(house->render(QSize(149, 75), {}), QStringLiteral("metafile_house_wmf_preview"));

    const auto chart = platform::LoadMetafile(ChartEmf());
    const QImage image = chart->render(QSize(400, 400), {});
    // Pixel (90, 290) is unit (225, 725), inside the first bar; (250, 250) is (625, 625), inside
    // the third.
    EXPECT_TRUE(Near(image.pixel(90, 290), QColor(40, 90, 200)));
    EXPECT_TRUE(Near(image.pixel(250, 250), QColor(60, 170, 80)));
    EXPECT_TRUE(Near(image.pixel(350, 60), QColor(200, 40, 120))) << "pie slice";
    EXPECT_TRUE(Near(image.pixel(40, 200), Qt::black)) << "axis";
    EXPECT_TRUE(Near(image.pixel(10, 200), Qt::white)) << "left of the axis";
    metafile::testing::SaveForViewing(image, QStringLiteral("metafile_chart_emf"));
}

TEST(MetafileShowcase, RendersTheSameFromManyThreads) {
    const auto chart = platform::LoadMetafile(ChartEmf());
    const QImage reference = chart->render(QSize(300, 300), {});
    // Sized before the threads start and never resized, so each thread writes its own element
    // without a lock.
    std::vector<QImage> results(6);
    std::vector<std::thread> threads;
    // The index is captured by value, because the loop changes it while the threads run.
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = chart->render(QSize(300, 300), {}); });
    // Destroying a thread that was not joined ends the program, and the images may be read only
    // once their writers are done.
    for (auto& t : threads) t.join();
    for (const QImage& image : results) EXPECT_EQ(image, reference);
}

}  // namespace
