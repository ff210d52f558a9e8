#include "platform/dib/test_dib.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/test_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using metafile::testing::Case;
using metafile::testing::ExpectPixels;
using metafile::testing::Fields;
using metafile::testing::Near;
using metafile::testing::Probe;
using metafile::testing::Render;
using metafile::testing::Wmf;
using metafile::testing::WmfRegion;
using metafile::testing::WmfWriter;

// Record types, as the format documents number them.
namespace wmf {
// In records of fixed size the high byte counts the 16-bit parameters: 0x0418 takes four, 0x0817
// takes eight. That is a quick check on the fields a test writes.
constexpr std::uint16_t kSetBkColor = 0x0201, kSetBkMode = 0x0102, kSetPolyFillMode = 0x0106, kMoveTo = 0x0214,
                        kLineTo = 0x0213, kExcludeClipRect = 0x0415, kIntersectClipRect = 0x0416,
                        kOffsetClipRgn = 0x0220, kArc = 0x0817, kEllipse = 0x0418, kPie = 0x081A, kRoundRect = 0x061C,
                        kChord = 0x0830, kPatBlt = 0x061D, kSaveDc = 0x001E, kRestoreDc = 0x0127, kPolygon = 0x0324,
                        kPolyline = 0x0325, kPolyPolygon = 0x0538, kSelectClipRegion = 0x012C, kSetDibToDev = 0x0D33,
                        kDibBitBlt = 0x0940, kDibStretchBlt = 0x0B41, kDibCreatePatternBrush = 0x0142,
                        kStretchDib = 0x0F43, kDeleteObject = 0x01F0, kCreateRegion = 0x06FF;
}  // namespace wmf

// Bits 16 to 23 are a truth table over pattern, source and destination. The destination alone is
// 0xAA there, so its inverse is 0x55, as in kDstInvert.
constexpr std::uint32_t kSrcCopy = 0x00CC0020, kSrcPaint = 0x00EE0086, kSrcAnd = 0x008800C6, kSrcInvert = 0x00660046,
                        kPatCopy = 0x00F00021, kBlackness = 0x00000042, kWhiteness = 0x00FF0062,
                        kDstInvert = 0x00550009;

// The chain ends in a reference to the temporary writer, so std::move lets the result take over
// its records before the temporary dies. The brush fills slot 0, which makes 1 the next free slot
// for callers.
WmfWriter RedBrush() { return std::move(WmfWriter().brush(Qt::red).select(0)); }
WmfWriter BluePen(int width) { return std::move(WmfWriter().pen(Qt::blue, width).select(0)); }

TEST(MetafileWmfShapes, FillAndOutlineWhereTheRecordsSay) {
    const QColor white = Qt::white, red = Qt::red, blue = Qt::blue;
    // Writes the number of polygons, the point count of each, then the points in one run. Both
    // squares turn the same way, so the centre has winding number 2 but an even number of
    // crossings: mode 1 leaves it empty and mode 2 fills it.
    const auto polypolygon = [](int fillMode) {
        WmfWriter w = RedBrush();
        w.record(wmf::kSetPolyFillMode, Fields().u16(fillMode));
        return Wmf(w.record(wmf::kPolyPolygon, Fields()
                                                   .u16(2)
                                                   .u16(4)
                                                   .u16(4)
                                                   .i16s({10, 10, 90, 10, 90, 90, 10, 90})
                                                   .i16s({30, 30, 70, 30, 70, 70, 30, 70})));
    };
    // The probes sit close to the edges they test. The ellipse has radius 40 around (50, 50), so
    // (13, 13), about 52 away, stays white. The pie and chord records give end point, start point
    // and box, each y first: from (90, 50) counterclockwise to (50, 10), the upper right quarter.
    // The chord line passes about 28 from the centre, so (72, 28) at 31 is red and (60, 40) at 14
    // is white, though a pie would cover it.
    ExpectPixels({
        {"rectangle", Wmf(RedBrush().rect(10, 10, 90, 90)), {{{50, 50}, red}, {{5, 5}, white}, {{95, 95}, white}}},
        {"ellipse",
         Wmf(RedBrush().record(wmf::kEllipse, Fields().i16s({90, 90, 10, 10}))),
         {{{50, 50}, red}, {{13, 13}, white}, {{50, 12}, red}}},
        {"rounded rectangle",
         Wmf(RedBrush().record(wmf::kRoundRect, Fields().i16s({40, 40, 90, 90, 10, 10}))),
         {{{50, 50}, red}, {{12, 12}, white}, {{50, 12}, red}}},
        {"polygon",
         Wmf(RedBrush().record(wmf::kPolygon, Fields().u16(3).i16s({10, 90, 50, 10, 90, 90}))),
         {{{50, 70}, red}, {{15, 20}, white}}},
        {"alternate fill leaves the inner square", polypolygon(1), {{{50, 50}, white}, {{20, 50}, red}}},
        {"winding fill covers it", polypolygon(2), {{{50, 50}, red}, {{20, 50}, red}}},
        {"pie from 0 to 90 degrees",
         Wmf(RedBrush().record(wmf::kPie, Fields().i16s({10, 50, 50, 90, 90, 90, 10, 10}))),
         {{{70, 30}, red}, {{30, 30}, white}, {{30, 70}, white}, {{70, 70}, white}}},
        {"chord from 0 to 90 degrees",
         Wmf(RedBrush().record(wmf::kChord, Fields().i16s({10, 50, 50, 90, 90, 90, 10, 10}))),
         {{{72, 28}, red}, {{60, 40}, white}}},
        {"arc is only stroked",
         Wmf(BluePen(5).record(wmf::kArc, Fields().i16s({10, 50, 50, 90, 90, 90, 10, 10}))),
         {{{78, 22}, blue}, {{50, 50}, white}, {{22, 78}, white}}},
        {"null brush keeps the inside",
         Wmf(WmfWriter().pen(Qt::blue, 4).brush(Qt::red, 1).select(0).select(1).rect(10, 10, 90, 90)),
         {{{50, 50}, white}, {{10, 50}, blue}}},
        {"line",
         Wmf(BluePen(6).record(wmf::kMoveTo, Fields().i16s({50, 10})).record(wmf::kLineTo, Fields().i16s({50, 90}))),
         {{{50, 50}, blue}, {{50, 40}, white}, {{95, 50}, white}}},
        {"polyline",
         Wmf(BluePen(4).record(wmf::kPolyline, Fields().u16(3).i16s({10, 10, 90, 10, 90, 90}))),
         {{{50, 10}, blue}, {{90, 50}, blue}, {{50, 50}, white}}},
    });
}

TEST(MetafileWmfState, ObjectSlotsMappingSavedStatesAndClips) {
    const QColor white = Qt::white, red = Qt::red, blue = Qt::blue;
    // The red brush takes the slot the deleted pen left, not a new one.
    WmfWriter reuse;
    reuse.pen(Qt::black, 1)
        .brush(Qt::blue)
        .select(1)
        .record(wmf::kDeleteObject, Fields().u16(0))
        .brush(Qt::red)
        .select(0);
    WmfWriter saved = RedBrush();
    saved.record(wmf::kSaveDc).brush(Qt::blue).select(1).record(wmf::kRestoreDc, Fields().i16(-1));
    WmfWriter absolute = RedBrush();
    absolute.record(wmf::kSaveDc)
        .brush(Qt::blue)
        .select(1)
        .record(wmf::kSaveDc)
        .brush(Qt::green)
        .select(2)
        .record(wmf::kRestoreDc, Fields().i16(1));
    WmfWriter region = RedBrush();
    const QByteArray square = WmfRegion({QRect(QPoint(0, 0), QPoint(50, 50))});
    region.record(wmf::kCreateRegion, square).record(wmf::kSelectClipRegion, Fields().u16(1));
    QByteArray scansPastTheRecord = square;
    scansPastTheRecord[8] = 2;  // two scans where one is written
    WmfWriter damagedRegion = RedBrush();
    damagedRegion.record(wmf::kCreateRegion, scansPastTheRecord).record(wmf::kSelectClipRegion, Fields().u16(1));
    ExpectPixels({
        {"first free slot", Wmf(reuse.rect(10, 10, 90, 90)), {{{50, 50}, red}}},
        {"window origin and extent",
         Wmf(RedBrush().window(-50, -50, 200, 200).rect(0, 0, 100, 100)),
         {{{50, 50}, red}, {{20, 20}, white}, {{70, 70}, red}, {{80, 80}, white}}},
        {"restore brings back the brush", Wmf(saved.rect(10, 10, 90, 90)), {{{50, 50}, red}}},
        {"restore the first saved state", Wmf(absolute.rect(10, 10, 90, 90)), {{{50, 50}, red}}},
        {"intersect clip",
         Wmf(RedBrush().record(wmf::kIntersectClipRect, Fields().i16s({50, 50, 20, 20})).rect(0, 0, 100, 100)),
         {{{30, 30}, red}, {{70, 70}, white}, {{10, 10}, white}}},
        {"exclude clip",
         Wmf(RedBrush().record(wmf::kExcludeClipRect, Fields().i16s({60, 60, 40, 40})).rect(0, 0, 100, 100)),
         {{{50, 50}, white}, {{20, 20}, red}}},
        {"restore removes the clip",
         Wmf(RedBrush()
                 .record(wmf::kSaveDc)
                 .record(wmf::kIntersectClipRect, Fields().i16s({20, 20, 0, 0}))
                 .record(wmf::kRestoreDc, Fields().i16(-1))
                 .rect(0, 0, 100, 100)),
         {{{50, 50}, red}}},
        {"offset clip",
         Wmf(RedBrush()
                 .record(wmf::kIntersectClipRect, Fields().i16s({20, 20, 0, 0}))
                 .record(wmf::kOffsetClipRgn, Fields().i16s({50, 50}))
                 .rect(0, 0, 100, 100)),
         {{{60, 60}, red}, {{10, 10}, white}}},
        {"region as clip", Wmf(region.rect(0, 0, 100, 100)), {{{25, 25}, red}, {{75, 75}, white}, {{75, 25}, white}}},
        {"a region whose scans overrun its record is no clip",
         Wmf(damagedRegion.rect(0, 0, 100, 100)),
         {{{25, 25}, red}, {{75, 75}, red}}},
        {"pen of another colour",
         Wmf(BluePen(8).record(wmf::kMoveTo, Fields().i16s({50, 0})).record(wmf::kLineTo, Fields().i16s({50, 100}))),
         {{{50, 50}, blue}}},
    });
}

// Quadrants of a 2 x 2 bitmap stretched over the whole picture.
const std::vector<std::vector<QColor>> kQuadrants = {{Qt::red, Qt::green}, {Qt::blue, Qt::white}};
// Each probe is the middle of a 50-pixel quadrant, as far as possible from the seams where scaling
// could mix two colours.
const std::vector<Probe> kQuadrantProbes = {
    {{25, 25}, Qt::red}, {{75, 25}, Qt::green}, {{25, 75}, Qt::blue}, {{75, 75}, Qt::white}};

// The fields are the raster operation, the colour usage, then source height, width, y and x, and
// the same four for the target. Here the whole 2 x 2 bitmap goes to the square from (0, 0) to
// (100, 100).
QByteArray StretchDib(const QByteArray& dib, std::uint32_t rop = kSrcCopy, WmfWriter w = {}) {
    return Wmf(w.record(wmf::kStretchDib, Fields().u32(rop).u16(0).i16s({2, 2, 0, 0, 100, 100, 0, 0}).bytes(dib)));
}

TEST(MetafileBitmaps, DecodesEveryBitmapKindTheRecordsCarry) {
    using metafile::testing::BitfieldDib;
    using metafile::testing::Dib;
    const std::vector<QColor> palette = {Qt::red, Qt::green, Qt::blue, Qt::white};
    // One bit a pixel allows two colours only, so this case has its own diagonal pattern in place
    // of the quadrants.
    const std::vector<std::vector<QColor>> mono = {{Qt::black, Qt::white}, {Qt::white, Qt::black}};
    // The bitmap kinds differ but share one expected picture. In the top-down case a reader that
    // ignored the row order would swap red and green with blue and white.
    std::vector<Case> cases = {
        {"4 bits", StretchDib(Dib(4, kQuadrants, palette)), kQuadrantProbes},
        {"8 bits", StretchDib(Dib(8, kQuadrants, palette)), kQuadrantProbes},
        {"16 bits 5-5-5", StretchDib(Dib(16, kQuadrants)), kQuadrantProbes},
        {"24 bits", StretchDib(Dib(24, kQuadrants)), kQuadrantProbes},
        {"32 bits", StretchDib(Dib(32, kQuadrants)), kQuadrantProbes},
        {"24 bits top-down", StretchDib(Dib(24, kQuadrants, {}, true)), kQuadrantProbes},
        {"16 bits 5-6-5 fields", StretchDib(BitfieldDib(16, kQuadrants, 0xF800, 0x07E0, 0x001F)), kQuadrantProbes},
        {"32 bits fields", StretchDib(BitfieldDib(32, kQuadrants, 0xFF0000, 0xFF00, 0xFF)), kQuadrantProbes},
        {"1 bit",
         StretchDib(Dib(1, mono, {Qt::black, Qt::white})),
         {{{25, 25}, Qt::black}, {{75, 25}, Qt::white}, {{75, 75}, Qt::black}}},
    };
    ExpectPixels(cases);
}

// Bitmaps that the picture files have always shown and metafile records once
// drew as nothing: compressed rows and the OS/2 header.
TEST(MetafileBitmaps, DrawsCompressedAndOs2BitmapsAsBitmapFilesShowThem) {
    // Wraps one set of colours in different headers and encodings, so the callers can share the
    // same probes. Compression 1 is run lengths of 8-bit indices and 2 those of 4-bit ones.
    const auto quadrants = [](int headerSize, int bitCount, int compression, const QByteArray& pixels) {
        test_bitmaps::BitmapDesign s;
        s.headerSize = headerSize;
        s.width = 2;
        s.height = 2;
        s.bitCount = bitCount;
        s.compression = compression;
        s.palette = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
        s.palette.resize(std::size_t{1} << bitCount);  // a full table: an OS/2 header cannot count its colours
        s.pixels = pixels;
        // A bitmap inside a record starts at its info header; the file header belongs to bitmap
        // files alone.
        s.fileHeader = false;
        return StretchDib(test_bitmaps::WriteBitmap(s));
    };
    // Rows bottom-up: blue, white; then red, green.
    const QByteArray rle8("\x01\x02\x01\x03\x00\x00\x01\x00\x01\x01\x00\x01", 12);
    // The length is given because the data holds zero bytes, at which a plain C string would end.
    // In 4-bit run lengths a colour byte holds two alternating indices, so one run can cover a row
    // of two colours.
    const QByteArray rle4("\x02\x23\x00\x00\x02\x01\x00\x01", 8);
    // The index 2 * y + x follows the palette order: (1, 0) gives 1, green, and (0, 1) gives 2,
    // blue.
    const QByteArray plain8 = test_bitmaps::PackRows(2, 2, 8, false, [](int x, int y) { return quint32(2 * y + x); });
    ExpectPixels({
        {"8 bits RLE", quadrants(40, 8, 1, rle8), kQuadrantProbes},
        {"4 bits RLE", quadrants(40, 4, 2, rle4), kQuadrantProbes},
        {"OS/2 core header", quadrants(12, 8, 0, plain8), kQuadrantProbes},
        {"OS/2 2.x header", quadrants(64, 8, 0, plain8), kQuadrantProbes},
    });
}

TEST(MetafileBitmaps, WmfBlitRecordsPlaceTheirBitmap) {
    using metafile::testing::Dib;
    const QByteArray dib = Dib(24, kQuadrants);
    const QColor red = Qt::red, white = Qt::white, blue = Qt::blue;
    // DibBitBlt does not scale: the bitmap covers pixels 10 and 11 only. The stretch takes one
    // source pixel at x 0, y 1, counted from the top, so blue fills the picture. SetDibToDev first
    // gives the colour usage, the number of rows sent and the first row, then its source origin,
    // size and target.
    ExpectPixels({
        {"bitblt at its own size",
         Wmf(WmfWriter().record(wmf::kDibBitBlt, Fields().u32(kSrcCopy).i16s({0, 0, 2, 2, 10, 10}).bytes(dib))),
         {{{10, 10}, red}, {{11, 11}, white}, {{20, 20}, white}}},
        {"stretchblt of one quadrant",
         Wmf(WmfWriter().record(wmf::kDibStretchBlt,
                                Fields().u32(kSrcCopy).i16s({1, 1, 1, 0, 100, 100, 0, 0}).bytes(dib))),
         {{{50, 50}, blue}, {{5, 95}, blue}}},
        {"set bits to device",
         Wmf(WmfWriter().record(wmf::kSetDibToDev,
                                Fields().u16(0).u16(2).u16(0).i16s({0, 0, 2, 2, 40, 40}).bytes(dib))),
         {{{40, 40}, red}, {{41, 41}, white}, {{30, 30}, white}}},
    });
}

TEST(MetafileBitmaps, RasterOperationsCombineWithThePicture) {
    using metafile::testing::Dib;
    const QByteArray red = Dib(24, {{Qt::red}});
    // Pen style 5 draws no outline, so the whole picture is plain blue before the operation under
    // test.
    const auto blueBackground = [] {
        return std::move(WmfWriter().brush(Qt::blue).select(0).pen(Qt::blue, 0, 5).select(1).rect(0, 0, 100, 100));
    };
    // Height and width 50 at y 25, x 25 change the middle square only; probes at 10 and 80 show
    // that the rest is left alone.
    const auto patBlt = [](WmfWriter w, std::uint32_t rop) {
        return Wmf(w.record(wmf::kPatBlt, Fields().u32(rop).i16s({50, 50, 25, 25})));
    };
    const auto stretch = [&](std::uint32_t rop, WmfWriter w) {
        return Wmf(w.record(wmf::kStretchDib, Fields().u32(rop).u16(0).i16s({1, 1, 0, 0, 100, 100, 0, 0}).bytes(red)));
    };
    const QColor black = Qt::black, white = Qt::white;
    // The results follow from the bits of each colour: red FF0000 or blue 0000FF is magenta
    // FF00FF, red and blue share no bit and give black, red xor white is cyan 00FFFF, and inverted
    // blue is yellow FFFF00.
    ExpectPixels({
        {"source copy", stretch(kSrcCopy, blueBackground()), {{{50, 50}, Qt::red}}},
        {"source or", stretch(kSrcPaint, blueBackground()), {{{50, 50}, Qt::magenta}}},
        {"source and", stretch(kSrcAnd, blueBackground()), {{{50, 50}, black}}},
        {"source xor over white", stretch(kSrcInvert, WmfWriter()), {{{50, 50}, Qt::cyan}}},
        {"pattern copy", patBlt(RedBrush(), kPatCopy), {{{50, 50}, Qt::red}, {{10, 10}, white}}},
        {"blackness", patBlt(WmfWriter(), kBlackness), {{{50, 50}, black}, {{80, 80}, white}}},
        {"whiteness", patBlt(blueBackground(), kWhiteness), {{{50, 50}, white}, {{10, 10}, Qt::blue}}},
        {"destination inverted", patBlt(blueBackground(), kDstInvert), {{{50, 50}, Qt::yellow}, {{10, 10}, Qt::blue}}},
    });
}

TEST(MetafileBrushes, HatchesAndPatternsShowBothColours) {
    using metafile::testing::Dib;
    // Collects the distinct colours of the area with alpha masked off. QRect's bottom and right
    // are the last row and column inside it, hence the <= in both loops.
    const auto colours = [](const QImage& image, QRect area) {
        std::set<QRgb> seen;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) seen.insert(image.pixel(x, y) & 0xFFFFFF);
        return seen;
    };
    // Keeps clear of the outline that the default pen draws around the rectangle.
    const QRect inside(30, 30, 40, 40);
    WmfWriter hatch;
    hatch.record(wmf::kSetBkColor, Fields().color(Qt::yellow)).brush(Qt::red, 2, 4).select(0).rect(0, 0, 100, 100);
    const std::set<QRgb> opaque = colours(Render(Wmf(hatch), {100, 100}), inside);
    EXPECT_TRUE(opaque.contains(0xFF0000) && opaque.contains(0xFFFF00)) << "hatch lines over the opaque background";
    hatch.record(wmf::kSetBkMode, Fields().u16(1)).rect(0, 0, 100, 100);
    // Drawn twice: transparent the second time leaves the first background showing through.
    EXPECT_TRUE(colours(Render(Wmf(hatch), {100, 100}), inside).contains(0xFFFF00));
    // A fresh writer never sets yellow, so the gaps between the hatch lines must show the white
    // picture beneath.
    WmfWriter transparent;
    transparent.record(wmf::kSetBkMode, Fields().u16(1)).brush(Qt::red, 2, 4).select(0).rect(0, 0, 100, 100);
    const std::set<QRgb> clear = colours(Render(Wmf(transparent), {100, 100}), inside);
    EXPECT_TRUE(clear.contains(0xFF0000) && clear.contains(0xFFFFFF) && !clear.contains(0xFFFF00));

    WmfWriter pattern;
    pattern.record(wmf::kDibCreatePatternBrush,
                   Fields().u16(5).u16(0).bytes(Dib(24, {{Qt::red, Qt::blue}, {Qt::blue, Qt::red}})));
    const std::set<QRgb> tiles = colours(Render(Wmf(pattern.select(0).rect(0, 0, 100, 100)), {100, 100}), inside);
    EXPECT_TRUE(tiles.contains(0xFF0000) && tiles.contains(0x0000FF));
}

// The colours seen inside a 100 x 100 picture's middle.
std::set<QRgb> ColoursInside(const QImage& image) {
    std::set<QRgb> seen;
    for (int y = 30; y < 70; ++y)
        for (int x = 30; x < 70; ++x) seen.insert(image.pixel(x, y) & 0xFFFFFF);
    return seen;
}

// A 2 x 2 checker of one bit a pixel: its info header alone (no colour
// table), then its rows, bottom first.
const QByteArray kCheckerInfo = Fields().u32(40).i32s({2, 2}).u16(1).u16(1).u32(0).u32(8).i32s({0, 0}).u32(0).u32(0);
const QByteArray kCheckerBits = Fields().u32(0x40).u32(0x80);

// An EMF monochrome or pattern brush record of that checker, the colour table given or not.
metafile::testing::EmfWriter& CheckerBrush(metafile::testing::EmfWriter& w, std::uint32_t type,
                                           const QByteArray& table) {
    const QByteArray info = kCheckerInfo + table;
    const auto infoSize = static_cast<std::uint32_t>(info.size());
    return w.record(
        type, Fields().u32(1).u32(0).u32(32).u32(infoSize).u32(32 + infoSize).u32(8).bytes(info).bytes(kCheckerBits));
}

// A WMF CreatePatternBrush record: a BITMAP16 of `width` x 8 pixels, its
// four unused bytes and eighteen reserved, then its rows top first in whole
// words, each pixel's value of `bitsPixel` bits (the first pixel in a byte's
// high bits; of 16 bits and more, low byte first).
QByteArray Bitmap16Brush(int bitsPixel, const std::function<std::uint32_t(int x, int y)>& value, int width = 8) {
    const int widthBytes = (width * bitsPixel + 15) / 16 * 2;
    Fields f;
    f.u16(0).i16s({static_cast<std::int16_t>(width), 8, static_cast<std::int16_t>(widthBytes)});
    f.bytes(QByteArray(1, '\1')).bytes(QByteArray(1, static_cast<char>(bitsPixel))).bytes(QByteArray(4 + 18, '\0'));
    for (int y = 0; y < 8; ++y) {
        QByteArray row(widthBytes, '\0');
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = value(x, y);
            if (bitsPixel < 8) {
                const int bit = x * bitsPixel;
                row[bit / 8] = static_cast<char>(row[bit / 8] | v << (8 - bitsPixel - bit % 8));
            } else {
                for (int b = 0; b < bitsPixel / 8; ++b)
                    row[x * bitsPixel / 8 + b] = static_cast<char>(v >> (8 * b) & 0xFF);
            }
        }
        f.bytes(row);
    }
    return f;
}

}  // namespace

// A one-bit pattern without colours of its own (an EMF monochrome brush, a
// DIB without a colour table, a WMF BITMAP16) paints its 0 bits in the text
// colour and its 1 bits in the background colour of the moment, and a WMF
// BITMAP16 of colours paints them.
TEST(MetafileBrushes, MonochromePatternsTakeTheColoursOfTheMoment) {
    using metafile::testing::Emf;
    using metafile::testing::EmfWriter;
    constexpr std::uint32_t kEmfSetTextColor = 24, kEmfSetBkColor = 25, kCreateMonoBrush = 93,
                            kCreateDibPatternBrushPt = 94;
    constexpr std::uint16_t kCreatePatternBrush = 0x01F9, kSetTextColor = 0x0209;
    const std::set<QRgb> greenAndBlue{0x00FF00, 0x0000FF};
    const auto emf = [&](std::uint32_t type, const QByteArray& table) {
        EmfWriter w;
        w.record(kEmfSetTextColor, Fields().color(Qt::red)).record(kEmfSetBkColor, Fields().color(Qt::yellow));
        CheckerBrush(w, type, table).select(1);
        // The colours as they are when the brush draws, not as it was made.
        w.record(kEmfSetTextColor, Fields().color(Qt::green)).record(kEmfSetBkColor, Fields().color(Qt::blue));
        return Emf(w.rect(0, 0, 100, 100));
    };
    const QByteArray blackAndWhite = Fields().u32(0).u32(0xFFFFFF);
    EXPECT_EQ(ColoursInside(Render(emf(kCreateDibPatternBrushPt, {}), {100, 100})), greenAndBlue);
    EXPECT_EQ(ColoursInside(Render(emf(kCreateMonoBrush, blackAndWhite), {100, 100})), greenAndBlue);
    EXPECT_EQ(ColoursInside(Render(emf(kCreateDibPatternBrushPt, Fields().u32(0xFF0000).u32(0xFF)), {100, 100})),
              (std::set<QRgb>{0x0000FF, 0xFF0000}))
        << "a colour table of its own";

    const auto checker = [](int x, int y) { return (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); };
    WmfWriter mono;
    mono.record(kCreatePatternBrush, Bitmap16Brush(1, [&](int x, int y) { return checker(x, y) & 1U; })).select(0);
    mono.record(kSetTextColor, Fields().color(Qt::green)).record(wmf::kSetBkColor, Fields().color(Qt::blue));
    EXPECT_EQ(ColoursInside(Render(Wmf(mono.rect(0, 0, 100, 100)), {100, 100})), greenAndBlue);
    WmfWriter coloured;
    coloured.record(kCreatePatternBrush, Bitmap16Brush(24, [](int x, int) { return x < 4 ? 0xFF0000U : 0x0000FFU; }));
    const QImage image = Render(Wmf(coloured.select(0).rect(0, 0, 100, 100)), {100, 100});
    EXPECT_EQ(ColoursInside(image), (std::set<QRgb>{0xFF0000, 0x0000FF}));
}

// A WMF BITMAP16 of 4, 8 or 16 bits paints in the colours of a device
// without a palette of its own, its rows read in whole words (6 pixels of 8
// bits take 6 bytes, where a DIB's rows take 8).
TEST(MetafileBrushes, DeviceBitmapsOfEveryDepthPaintTheirColours) {
    constexpr std::uint16_t kCreatePatternBrush = 0x01F9;
    const struct {
        int bitsPixel;
        std::uint32_t left, right;  // the values of the tile's left and right halves
        QRgb leftColour, rightColour;
    } cases[] = {
        {4, 9, 3, 0xFF0000, 0x808000},
        {8, 249, 8, 0xFF0000, 0xC0DCC0},
        {8, 100, 255, 0x000000, 0xFFFFFF},  // a slot of the device's own choosing
        {16, 0x7C00, 0x001F, 0xFF0000, 0x0000FF},
        {32, 0x00FF00, 0x808080, 0x00FF00, 0x808080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitsPixel);
        WmfWriter w;
        // Each row's halves turn one pixel further right, so a row read from the wrong place shows.
        w.record(kCreatePatternBrush,
                 Bitmap16Brush(
                     c.bitsPixel, [&](int x, int y) { return (x + 6 - y % 6) % 6 < 3 ? c.left : c.right; }, 6))
            .select(0);
        const QImage image = Render(Wmf(w.rect(0, 0, 100, 100)), {100, 100});
        for (const int y : {2, 3, 5, 7})  // inside the pen's outline, in the first tiles
            for (int x = 6; x < 18; ++x) {
                const QRgb want = (x + 6 - y % 6) % 6 < 3 ? c.leftColour : c.rightColour;
                EXPECT_TRUE(Near(image.pixel(x, y), QColor(want))) << x << "," << y;
            }
    }
}

// Drawing with region objects: fill with a brush, frame inside the edges,
// invert, and paint with the brush selected.
TEST(MetafileRegions, WmfRegionRecordsDrawTheirRegion) {
    const QColor red = Qt::red, white = Qt::white, blue = Qt::blue, black = Qt::black;
    const auto withRegion = [] {
        WmfWriter w = RedBrush();                                                        // object 0, selected
        w.record(wmf::kCreateRegion, WmfRegion({QRect(QPoint(0, 0), QPoint(50, 50))}));  // object 1
        return std::move(w.brush(Qt::blue));                                             // object 2
    };
    constexpr std::uint16_t kFillRegion = 0x0228, kFrameRegion = 0x0429, kInvertRegion = 0x012A, kPaintRegion = 0x012B;
    ExpectPixels({
        {"fill", Wmf(withRegion().record(kFillRegion, Fields().u16(1).u16(2))), {{{25, 25}, blue}, {{75, 75}, white}}},
        {"frame five units wide",
         Wmf(withRegion().record(kFrameRegion, Fields().u16(1).u16(2).i16s({5, 5}))),
         {{{2, 25}, blue}, {{25, 47}, blue}, {{25, 25}, white}, {{55, 25}, white}}},
        {"invert", Wmf(withRegion().record(kInvertRegion, Fields().u16(1))), {{{25, 25}, black}, {{75, 75}, white}}},
        {"paint with the selected brush",
         Wmf(withRegion().record(kPaintRegion, Fields().u16(1))),
         {{{25, 25}, red}, {{75, 75}, white}}},
    });
}

// A pattern brush's bitmap is decoded like any other, compressed rows too.
TEST(MetafileBitmaps, PatternBrushFromACompressedBitmap) {
    test_bitmaps::BitmapDesign s;
    s.width = 2;
    s.height = 2;
    s.bitCount = 8;
    s.compression = 1;
    s.palette = {qRgb(255, 0, 0), qRgb(0, 0, 255)};
    // For 8 bits a pixel a count of zero would mean 256 colours. Stating two tells the reader that
    // the pixels start right after the second entry.
    s.colorsUsed = 2;
    s.pixels = QByteArray("\x02\x01\x00\x00\x02\x00\x00\x01", 8);  // bottom row blue, top row red
    s.fileHeader = false;
    WmfWriter w;
    w.record(wmf::kDibCreatePatternBrush, Fields().u16(5).u16(0).bytes(test_bitmaps::WriteBitmap(s))).select(0);
    // One logical unit is one pixel, so the 2 x 2 tile repeats every two rows.
    const QImage image = Render(Wmf(w.rect(0, 0, 100, 100)), {100, 100});
    // Row 50 is even and shows the tile's top row, row 51 its bottom one. This counts on tiles
    // starting at the picture's origin.
    EXPECT_TRUE(Near(image.pixel(50, 50), Qt::red));
    EXPECT_TRUE(Near(image.pixel(50, 51), Qt::blue));
}
