/*
 * Plays small metafiles, enhanced ones but for one case, and checks the pixels they leave. A test
 * chains records onto an EmfWriter, often one that RedBrush or BluePen started with an object
 * created and selected, turns it into file bytes with Emf or file(), and usually hands
 * ExpectPixels a list of named cases with points and the colours wanted there. Records play in the
 * order they are added, so modes, transforms, clips and selections must stand before the drawing
 * they affect. Many cases pair a point inside the shape with one outside, which catches a wrong
 * size or place as well as a missing shape.
 */
#include "platform/metafile/metafile.h"
#include "platform/metafile/test_writer.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using metafile::testing::Emf;
using metafile::testing::EmfWriter;
using metafile::testing::ExpectPixels;
using metafile::testing::Fields;

// Record types, as the format documents number them.
constexpr std::uint32_t kPolyBezier = 2, kPolyline = 4, kSetWindowExtEx = 9, kSetWindowOrgEx = 10,
                        kSetViewportExtEx = 11, kSetViewportOrgEx = 12, kSetMapMode = 17, kSaveDc = 33, kRestoreDc = 34,
                        kSetWorldTransform = 35, kModifyWorldTransform = 36, kEllipse = 42, kMoveToEx = 27,
                        kLineTo = 54, kPolyDraw = 56, kBeginPath = 59, kEndPath = 60, kCloseFigure = 61, kFillPath = 62,
                        kStrokePath = 64, kSelectClipPath = 67, kExtSelectClipRgn = 75, kBitBlt = 76,
                        kStretchDiBits = 81, kPolyBezier16 = 85, kPolygon16 = 86, kPolyline16 = 87, kPolyPolygon16 = 91,
                        kExtCreatePen = 95, kAlphaBlend = 114, kSetArcDirection = 57, kPie = 47, kArcTo = 55,
                        kAngleArc = 41, kSetDiBitsToDevice = 80, kStretchBlt = 77;
constexpr std::uint32_t kSrcCopy = 0x00CC0020, kPatCopy = 0x00F00021, kDstInvert = 0x00550009;
// The high bit of an object number marks a stock object, so these need no create record before
// they are selected.
constexpr std::uint32_t kStock = 0x80000000, kBlackBrush = 4, kNullPen = 8;

// The brush is object 1. The calls chain on a temporary, and the move hands its records to the
// returned value. Further brushes need other numbers, as reusing 1 would replace the red one.
EmfWriter RedBrush() { return std::move(EmfWriter().brush(1, Qt::red).select(1)); }
EmfWriter BluePen(int width) { return std::move(EmfWriter().pen(2, Qt::blue, width).select(2)); }

// Values in record order: x becomes m11 * x + m21 * y + dx, and y becomes m12 * x + m22 * y + dy.
Fields Xform(float m11, float m12, float m21, float m22, float dx, float dy) {
    return std::move(Fields().f32(m11).f32(m12).f32(m21).f32(m22).f32(dx).f32(dy));
}

TEST(MetafileEmfMapping, ModesOriginsExtentsAndWorldTransforms) {
    const QColor red = Qt::red, white = Qt::white;
    EmfWriter aniso = RedBrush();
    // Mode 8 scales each axis on its own: 1000 units over 100 pixels is 0.1 pixel a unit, so 100
    // to 500 lands on 10 to 50.
    aniso.record(kSetMapMode, Fields().u32(8))
        .record(kSetWindowExtEx, Fields().i32s({1000, 1000}))
        .record(kSetViewportExtEx, Fields().i32s({100, 100}));
    EmfWriter iso = RedBrush();
    // Mode 7 uses the smaller scale for both axes. Here x gives 100 / 1000 = 0.1 and y gives 100 /
    // 500 = 0.2, so the rectangle fills 100 by 50 pixels; with separate scales (50, 75) would turn
    // red.
    iso.record(kSetMapMode, Fields().u32(7))
        .record(kSetWindowExtEx, Fields().i32s({1000, 500}))
        .record(kSetViewportExtEx, Fields().i32s({100, 100}));
    // 0.01 mm units at 4 pixels per mm, y pointing up from the viewport origin at the bottom.
    EmfWriter himetric = RedBrush();
    // 250 units are 2.5 mm or 10 pixels, and 1250 are 50 pixels. Counted upwards from y = 100, the
    // square covers rows 50 to 90.
    himetric.record(kSetMapMode, Fields().u32(3)).record(kSetViewportOrgEx, Fields().i32s({0, 100}));
    EmfWriter origins = RedBrush();
    origins.record(kSetWindowOrgEx, Fields().i32s({-20, -20}));
    EmfWriter scaled = RedBrush();
    scaled.record(kSetWorldTransform, Xform(2, 0, 0, 2, 10, 10));
    EmfWriter left = RedBrush();
    // Mode 2 puts the new matrix on the left, so a point is shifted and then doubled: x from 0 to
    // 10 becomes (0 + 40) * 2 = 80 to 100.
    left.record(kSetWorldTransform, Xform(2, 0, 0, 2, 0, 0))
        .record(kModifyWorldTransform, Xform(1, 0, 0, 1, 40, 0).u32(2));
    EmfWriter right = RedBrush();
    // Mode 3 puts it on the right, so the doubling comes first: x from 0 to 10 becomes 0 * 2 + 40
    // = 40 to 60.
    right.record(kSetWorldTransform, Xform(2, 0, 0, 2, 0, 0))
        .record(kModifyWorldTransform, Xform(1, 0, 0, 1, 40, 0).u32(3));
    EmfWriter saved = RedBrush();
    // A negative number counts saved states back from the newest, so -2 returns to the first save.
    // With the shift still in force the square would cover 50 to 70 and paint (60, 60).
    saved.record(kSaveDc)
        .record(kSaveDc)
        .record(kSetWorldTransform, Xform(1, 0, 0, 1, 50, 50))
        .record(kRestoreDc, Fields().i32(-2));
    ExpectPixels({
        {"text units", Emf(RedBrush().rect(10, 10, 50, 50)), {{{30, 30}, red}, {{60, 60}, white}}},
        {"anisotropic", Emf(aniso.rect(100, 100, 500, 500)), {{{30, 30}, red}, {{5, 5}, white}, {{60, 60}, white}}},
        {"isotropic keeps the aspect", Emf(iso.rect(0, 0, 1000, 500)), {{{50, 25}, red}, {{50, 75}, white}}},
        {"metric with y up", Emf(himetric.rect(250, 250, 1250, 1250)), {{{30, 70}, red}, {{30, 30}, white}}},
        {"window origin", Emf(origins.rect(0, 0, 10, 10)), {{{25, 25}, red}, {{15, 15}, white}}},
        {"world scale and shift",
         Emf(scaled.rect(0, 0, 20, 20)),
         {{{30, 30}, red}, {{60, 60}, white}, {{5, 5}, white}}},
        {"left multiply shifts first", Emf(left.rect(0, 0, 10, 10)), {{{90, 10}, red}, {{50, 10}, white}}},
        {"right multiply shifts after", Emf(right.rect(0, 0, 10, 10)), {{{50, 10}, red}, {{90, 10}, white}}},
        {"restore two levels back", Emf(saved.rect(0, 0, 20, 20)), {{{10, 10}, red}, {{60, 60}, white}}},
    });
}

// The poly-polygon gives two polygons, eight points altogether and four for each; (50, 50) lies
// between the squares and shows that they are not joined. The poly-draw types are a move (6), a
// line (2) and a line that also closes the figure (3), so a third edge runs from (90, 90) to (10,
// 10) through (50, 50).
TEST(MetafileEmfDrawing, LinesCurvesPolygonsAndPens) {
    const QColor red = Qt::red, white = Qt::white, blue = Qt::blue, black = Qt::black;
    const auto geometricLine = [](std::uint32_t cap) {
        EmfWriter w;
        // The first field is the number select(3) refers to, and the four zeros after it say that
        // there is no pattern bitmap. 0x10000 makes the pen geometric, which gives the cap its
        // effect; the last zero means no custom dash lengths follow.
        w.record(kExtCreatePen, Fields()
                                    .u32(3)
                                    .u32(0)
                                    .u32(0)
                                    .u32(0)
                                    .u32(0)
                                    .u32(0x10000 | cap)
                                    .u32(10)
                                    .u32(0)
                                    .color(Qt::blue)
                                    .u32(0)
                                    .u32(0));
        return Emf(w.select(3).record(kMoveToEx, Fields().i32s({20, 50})).record(kLineTo, Fields().i32s({80, 50})));
    };
    // Halfway along the bezier the four points weigh 1, 3, 3 and 1 eighths: x = (10 + 30 + 270 +
    // 90) / 8 = 50 and y = (90 + 30 + 30 + 90) / 8 = 30. A straight line between the ends would
    // colour (50, 90) instead.
    ExpectPixels({
        {"bezier through its middle",
         Emf(BluePen(6).record(kPolyBezier, Fields().i32s({0, 0, 0, 0}).u32(4).i32s({10, 90, 10, 10, 90, 10, 90, 90}))),
         {{{50, 30}, blue}, {{50, 90}, white}}},
        {"16-bit bezier",
         Emf(BluePen(6).record(kPolyBezier16,
                               Fields().i32s({0, 0, 0, 0}).u32(4).i16s({10, 90, 10, 10, 90, 10, 90, 90}))),
         {{{50, 30}, blue}}},
        {"polyline",
         Emf(BluePen(4).record(kPolyline, Fields().i32s({0, 0, 0, 0}).u32(3).i32s({10, 10, 90, 10, 90, 90}))),
         {{{50, 10}, blue}, {{90, 50}, blue}, {{50, 50}, white}}},
        {"16-bit polyline",
         Emf(BluePen(4).record(kPolyline16, Fields().i32s({0, 0, 0, 0}).u32(2).i16s({10, 50, 90, 50}))),
         {{{50, 50}, blue}, {{50, 30}, white}}},
        {"16-bit polygon",
         Emf(RedBrush().record(kPolygon16, Fields().i32s({0, 0, 0, 0}).u32(3).i16s({10, 90, 50, 10, 90, 90}))),
         {{{50, 70}, red}, {{15, 20}, white}}},
        {"16-bit poly-polygon",
         Emf(RedBrush().record(kPolyPolygon16,
                               Fields()
                                   .i32s({0, 0, 0, 0})
                                   .u32(2)
                                   .u32(8)
                                   .u32(4)
                                   .u32(4)
                                   .i16s({0, 0, 40, 0, 40, 40, 0, 40, 60, 60, 100, 60, 100, 100, 60, 100}))),
         {{{20, 20}, red}, {{80, 80}, red}, {{50, 50}, white}}},
        {"poly-draw with a closed figure",
         Emf(BluePen(4).record(
             kPolyDraw,
             Fields().i32s({0, 0, 0, 0}).u32(3).i32s({10, 10, 90, 10, 90, 90}).bytes(QByteArray("\x06\x02\x03", 3)))),
         {{{50, 10}, blue}, {{90, 50}, blue}, {{50, 50}, blue}, {{20, 80}, white}}},
        {"stock black brush and null pen",
         Emf(EmfWriter().select(kStock | kBlackBrush).select(kStock | kNullPen).rect(10, 10, 90, 90)),
         {{{50, 50}, black}, {{5, 5}, white}}},
        {"flat cap stops at the end", geometricLine(0x200), {{{50, 50}, blue}, {{17, 50}, white}}},
        {"square cap reaches past it", geometricLine(0x100), {{{50, 50}, blue}, {{17, 50}, blue}}},
    });
}

TEST(MetafileEmfDrawing, DashedPenLeavesGaps) {
    EmfWriter w = std::move(EmfWriter().pen(2, Qt::black, 0, 1).select(2));
    w.record(kMoveToEx, Fields().i32s({0, 50})).record(kLineTo, Fields().i32s({100, 50}));
    const QImage image = metafile::testing::Render(Emf(w), {100, 100});
    // Counts switches between line and background along the row. A solid pen would give none, as
    // the line spans the row; six switches mean seven runs, at least three of them gaps, whatever
    // the dash lengths.
    int changes = 0;
    for (int x = 1; x < 100; ++x)
        changes += metafile::testing::Near(image.pixel(x, 50), Qt::white, 100) !=
                   metafile::testing::Near(image.pixel(x - 1, 50), Qt::white, 100);
    EXPECT_GE(changes, 6);
}

TEST(MetafileEmfPaths, FillStrokeAndClipToPaths) {
    const QColor red = Qt::red, white = Qt::white, blue = Qt::blue;
    // Records a triangle as a path and ends with the given fill or stroke record. Two sides are
    // drawn; the third, from (50, 90) to (10, 10), comes from the close record alone, and the
    // stroked case checks its middle at (30, 50).
    const auto triangle = [](EmfWriter w, std::uint32_t finish) {
        w.record(kBeginPath)
            .record(kMoveToEx, Fields().i32s({10, 10}))
            .record(kLineTo, Fields().i32s({90, 10}))
            .record(kLineTo, Fields().i32s({50, 90}))
            .record(kCloseFigure)
            .record(kEndPath);
        return Emf(w.record(finish, Fields().i32s({0, 0, 0, 0})));
    };
    EmfWriter clip = RedBrush();
    // Mode 5 replaces the clip. The rectangle spans the picture but may paint just inside the
    // circle: (3, 3) is about 66 pixels from the centre, beyond the radius of 50.
    clip.record(kBeginPath)
        .record(kEllipse, Fields().i32s({0, 0, 100, 100}))
        .record(kEndPath)
        .record(kSelectClipPath, Fields().u32(5))
        .rect(0, 0, 100, 100);
    const QByteArray region = Fields().u32(32).u32(1).u32(1).u32(16).i32s({0, 0, 50, 100}).i32s({0, 0, 50, 100});
    EmfWriter clipRegion = RedBrush();
    clipRegion.record(kExtSelectClipRgn, Fields().u32(region.size()).u32(5).bytes(region)).rect(0, 0, 100, 100);
    EmfWriter clipReset = RedBrush();
    // A size of zero in replace mode carries no region and lifts the clip, so the right half can
    // be painted again.
    clipReset.record(kExtSelectClipRgn, Fields().u32(region.size()).u32(5).bytes(region))
        .record(kExtSelectClipRgn, Fields().u32(0).u32(5))
        .rect(0, 0, 100, 100);
    // A rectangle drawn while a path is open joins the path instead of the picture, and as no
    // record here ends or fills it, the picture stays white.
    ExpectPixels({
        {"filled path", triangle(RedBrush(), kFillPath), {{{50, 40}, red}, {{15, 80}, white}}},
        {"stroked path", triangle(BluePen(4), kStrokePath), {{{50, 10}, blue}, {{50, 40}, white}, {{30, 50}, blue}}},
        {"path drawn nothing until it ends",
         Emf(RedBrush().record(kBeginPath).rect(10, 10, 90, 90)),
         {{{50, 50}, white}}},
        {"clip to a path", Emf(clip), {{{50, 50}, red}, {{3, 3}, white}, {{97, 97}, white}}},
        {"clip to a region", Emf(clipRegion), {{{25, 50}, red}, {{75, 50}, white}}},
        {"empty region removes the clip", Emf(clipReset), {{{75, 50}, red}}},
    });
}

TEST(MetafileEmfBitmaps, StretchBlitAndBlend) {
    using metafile::testing::Dib;
    using metafile::testing::DibHeaderSize;
    const QByteArray dib = Dib(24, {{Qt::red, Qt::green}, {Qt::blue, Qt::white}});
    const QByteArray stretch =
        Emf(EmfWriter().record(kStretchDiBits, metafile::testing::StretchDiBitsFields({0, 0, 100, 100}, {2, 2}, dib)));
    // A half-transparent red pixel: premultiplied 128, 0, 0 with alpha 128.
    const QByteArray alpha =
        Fields().u32(40).i32(1).i32(1).u16(1).u16(32).u32(0).u32(0).i32(0).i32(0).u32(0).u32(0).bytes(
            QByteArray("\x00\x00\x80\x80", 4));
    // An AlphaBlend of that pixel over the picture, by this blend function.
    const auto blended = [&](std::uint32_t function) {
        // Offsets count from the start of the record: 8 bytes of type and size, then 100 of fixed
        // fields. The bitmap header starts at 108 and its single pixel at 148; a change to the
        // fields before the bitmap must change the 100 too.
        const std::uint32_t blendInfo = 8 + 100;
        return Emf(EmfWriter().record(kAlphaBlend, Fields()
                                                       .i32s({0, 0, 0, 0, 0, 0, 100, 100})
                                                       .u32(function)
                                                       .i32s({0, 0})
                                                       .bytes(Xform(1, 0, 0, 1, 0, 0))
                                                       .u32(0)
                                                       .u32(0)
                                                       .u32(blendInfo)
                                                       .u32(40)
                                                       .u32(blendInfo + 40)
                                                       .u32(4)
                                                       .i32s({1, 1})
                                                       .bytes(alpha)));
    };
    // The top byte says that the bitmap has its own alpha, and the 255 is a full constant alpha.
    // Over white, red becomes 128 + 127 = 255, and green and blue become 0 + 127 = 127.
    const QByteArray blend = blended(0x01000000 | (255 << 16));
    // Without the source-alpha flag the pixel counts as opaque dark red (128, 0, 0), blended at a constant quarter.
    const QByteArray blendConstant = blended(64 << 16);
    const std::uint32_t header = DibHeaderSize(dib);
    // The fixed part is 8 + 68 = 76 bytes. It holds one size, 2 by 2, for source and target alike,
    // so the bitmap is copied pixel for pixel to (40, 40).
    const QByteArray toDevice = Emf(EmfWriter().record(kSetDiBitsToDevice, Fields()
                                                                               .i32s({0, 0, 0, 0, 40, 40, 0, 0, 2, 2})
                                                                               .u32(76)
                                                                               .u32(header)
                                                                               .u32(76 + header)
                                                                               .u32(dib.size() - header)
                                                                               .u32(0)
                                                                               .u32(0)
                                                                               .u32(2)
                                                                               .bytes(dib)));
    const QByteArray stretchBlt = Emf(EmfWriter().record(kStretchBlt, Fields()
                                                                          .i32s({0, 0, 0, 0, 0, 0, 100, 100})
                                                                          .u32(kSrcCopy)
                                                                          .i32s({0, 0})
                                                                          .bytes(Xform(1, 0, 0, 1, 0, 0))
                                                                          .u32(0)
                                                                          .u32(0)
                                                                          .u32(108)
                                                                          .u32(header)
                                                                          .u32(108 + header)
                                                                          .u32(dib.size() - header)
                                                                          .i32s({2, 2})
                                                                          .bytes(dib)));
    // A blit without a source bitmap, so its offsets and lengths are zero. That suits operations
    // which use just the brush or the destination.
    const auto bitBlt = [](EmfWriter w, std::uint32_t rop) {
        return Emf(w.record(kBitBlt, Fields()
                                         .i32s({0, 0, 0, 0, 25, 25, 50, 50})
                                         .u32(rop)
                                         .i32s({0, 0})
                                         .bytes(Xform(1, 0, 0, 1, 0, 0))
                                         .u32(0)
                                         .u32(0)
                                         .u32(0)
                                         .u32(0)
                                         .u32(0)
                                         .u32(0)));
    };
    // In the constant case 64 / 255 is 0.251, so red is 128 * 0.251 + 255 * 0.749 = 223, and green
    // and blue are 255 * 0.749 = 191.
    ExpectPixels({
        {"stretched bits",
         stretch,
         {{{25, 25}, Qt::red}, {{75, 25}, Qt::green}, {{25, 75}, Qt::blue}, {{75, 75}, Qt::white}}},
        {"alpha blend over white", blend, {{{50, 50}, QColor(255, 127, 127)}}},
        {"constant alpha without the bitmap's", blendConstant, {{{50, 50}, QColor(223, 191, 191)}}},
        {"bits to device at their own size",
         toDevice,
         {{{40, 40}, Qt::red}, {{41, 41}, Qt::white}, {{30, 30}, Qt::white}}},
        {"stretch blit", stretchBlt, {{{25, 25}, Qt::red}, {{75, 25}, Qt::green}, {{25, 75}, Qt::blue}}},
        {"pattern blit", bitBlt(RedBrush(), kPatCopy), {{{50, 50}, Qt::red}, {{10, 10}, Qt::white}}},
        {"inverting blit", bitBlt(EmfWriter(), kDstInvert), {{{50, 50}, Qt::black}, {{10, 10}, Qt::white}}},
    });
}

TEST(MetafileEmfDrawing, ArcsTurnTheWayTheyAreToldAndMoveThePosition) {
    const QColor red = Qt::red, white = Qt::white, blue = Qt::blue;
    // A box from 10 to 90, then the rays where the arc starts, through (90, 50), and ends, through
    // (50, 10): from the right to the top.
    const QByteArray pie = Fields().i32s({10, 10, 90, 90, 90, 50, 50, 10});
    EmfWriter clockwise = RedBrush();
    clockwise.record(kSetArcDirection, Fields().u32(2)).record(kPie, pie);
    EmfWriter arcTo = BluePen(4);
    // The arc-to first draws a line to the arc's start at (90, 50), through (50, 70). The arc ends
    // at (50, 10), and the last line passes (30, 10) because it starts there and not at (10, 90).
    arcTo.record(kMoveToEx, Fields().i32s({10, 90})).record(kArcTo, pie).record(kLineTo, Fields().i32s({10, 10}));
    EmfWriter angleArc = BluePen(4);
    // Starting at the centre makes the joining line a radius through (70, 50). Angles run
    // counter-clockwise, so at 45 degrees the arc passes x = 50 + 28 = 78, y = 50 - 28 = 22.
    angleArc.record(kMoveToEx, Fields().i32s({50, 50}))
        .record(kAngleArc, Fields().i32s({50, 50}).u32(40).f32(0).f32(90));
    ExpectPixels({
        {"counter-clockwise pie", Emf(RedBrush().record(kPie, pie)), {{{70, 30}, red}, {{30, 70}, white}}},
        {"clockwise pie takes the other three quarters",
         Emf(clockwise),
         {{{70, 30}, white}, {{30, 70}, red}, {{70, 70}, red}}},
        {"arc-to joins the position to the arc and ends on it",
         Emf(arcTo),
         {{{50, 70}, blue}, {{78, 22}, blue}, {{30, 10}, blue}, {{30, 70}, white}}},
        {"angle arc", Emf(angleArc), {{{70, 50}, blue}, {{78, 22}, blue}, {{22, 78}, white}}},
    });
}

TEST(MetafileEmfRecords, UnknownRecordsAreSkipped) {
    EmfWriter emf = RedBrush();
    emf.record(999, Fields().u32(1).u32(2)).record(70, Fields().u32(8).bytes("EMF+....")).rect(10, 10, 90, 90);
    metafile::testing::WmfWriter wmf;
    // WMF objects take the lowest free slot and carry no number of their own, so the first brush
    // is object 0. Skipped records must not use up a slot.
    wmf.record(0x0999, Fields().u32(7))
        .record(0x0626, Fields().u16(15).u16(0))
        .brush(Qt::red)
        .select(0)
        .rect(10, 10, 90, 90);
    ExpectPixels({
        {"EMF", Emf(emf), {{{50, 50}, Qt::red}}},
        {"WMF", metafile::testing::Wmf(wmf), {{{50, 50}, Qt::red}}},
    });
}

}  // namespace

// The header's description fills the place of its later fields; a drawing
// reaching past the frame is cut at it; a frame under a pixel gives way to
// the bounds.
TEST(MetafileEmfHeader, DescriptionFrameAndBounds) {
    const QColor red = Qt::red, white = Qt::white;
    const auto square = [](int left, int top, int right, int bottom) {
        return EmfWriter().brush(1, Qt::red).select(1).rect(left, top, right, bottom);
    };
    const QRect frame(QPoint(0, 0), QPoint(2500, 2500));  // 25 mm: 100 pixels of the 4-pixel-a-mm device
    // The device has 1000 pixels over 250 mm. In the second case the square starts at -40, but the
    // picture begins at the frame's corner, so (2, 2) is already red. In the third, a hundredth of
    // a millimetre is 0.04 pixel, and the bounds from 0 to 99 give the size.
    ExpectPixels({
        {"description after 88 bytes",
         square(10, 10, 90, 90)
             .description(QStringLiteral(u"Drawer 1.0\0Picture\0\0"))
             .file(frame, {}, {1000, 1000}, {250, 250}),
         {{{50, 50}, red}, {{5, 5}, white}, {{95, 95}, white}}},
        {"drawing above and left of the frame",
         square(-40, -40, 50, 50).file(frame, QRect(QPoint(-50, -50), QPoint(99, 99)), {1000, 1000}, {250, 250}),
         {{{25, 25}, red}, {{2, 2}, red}, {{75, 75}, white}}},
        {"frame under a pixel",
         square(10, 10, 90, 90)
             .file(QRect(QPoint(0, 0), QPoint(1, 1)), QRect(QPoint(0, 0), QPoint(99, 99)), {1000, 1000}, {250, 250}),
         {{{50, 50}, red}, {{5, 5}, white}}},
    });
}

Fields RegionData(std::initializer_list<QRect> rects) {
    Fields f;
    f.u32(32)
        .u32(1)
        .u32(static_cast<std::uint32_t>(rects.size()))
        .u32(static_cast<std::uint32_t>(16 * rects.size()))
        .i32s({0, 0, 100, 100});
    // QRect's right and bottom are the last pixels inside, while region data stores the first ones
    // outside: corners (10, 10) and (39, 39) are written as 10, 10, 40, 40.
    for (const QRect& r : rects) f.i32s({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    return f;
}

// A region record: its bounds, the size of its region data, the fields given, then the data.
EmfWriter& RegionRecord(EmfWriter& w, std::uint32_t type, const Fields& fields, const Fields& region) {
    return w.record(
        type,
        Fields().i32s({0, 0, 100, 100}).u32(static_cast<std::uint32_t>(region.size())).bytes(fields).bytes(region));
}

TEST(MetafileEmfRegions, FillFrameInvertAndPaintTheirRegion) {
    constexpr std::uint32_t kFillRgn = 71, kFrameRgn = 72, kInvertRgn = 73, kPaintRgn = 74;
    const QColor red = Qt::red, white = Qt::white, blue = Qt::blue, black = Qt::black;
    const Fields twoSquares =
        RegionData({QRect(QPoint(10, 10), QPoint(39, 39)), QRect(QPoint(60, 60), QPoint(89, 89))});
    const Fields square = RegionData({QRect(QPoint(20, 20), QPoint(79, 79))});
    // Brush 3 is created but not selected. Fill and frame records name their brush and must paint
    // blue although red is selected; the paint record uses the selection. RegionRecord appends to
    // the writer it is given, so the cases do not share one.
    EmfWriter fill = RedBrush().brush(3, Qt::blue);
    EmfWriter frame = RedBrush().brush(3, Qt::blue);
    EmfWriter invert = RedBrush();
    EmfWriter paint = RedBrush();
    // The framed square covers 20 to 80, so a frame of 5 units takes 20 to 25 and 75 to 80 on each
    // axis.
    ExpectPixels({
        {"fill with a brush of the table",
         Emf(RegionRecord(fill, kFillRgn, Fields().u32(3), twoSquares)),
         {{{25, 25}, blue}, {{75, 75}, blue}, {{50, 50}, white}}},
        {"frame five units inside",
         Emf(RegionRecord(frame, kFrameRgn, Fields().u32(3).i32s({5, 5}), square)),
         {{{22, 50}, blue}, {{50, 77}, blue}, {{50, 50}, white}, {{15, 50}, white}}},
        {"invert", Emf(RegionRecord(invert, kInvertRgn, Fields(), square)), {{{50, 50}, black}, {{10, 10}, white}}},
        {"paint with the brush selected",
         Emf(RegionRecord(paint, kPaintRgn, Fields(), square)),
         {{{50, 50}, red}, {{10, 10}, white}}},
    });
}

TEST(MetafileEmfGradients, RectanglesAndTrianglesShadeBetweenTheirVertices) {
    constexpr std::uint32_t kGradientFill = 118;
    const auto vertex = [](Fields& f, int x, int y, QColor c) {
        // Vertex channels have 16 bits, so 255 is written as 0xFF00.
        f.i32s({x, y})
            .u16(static_cast<unsigned>(c.red() << 8))
            .u16(static_cast<unsigned>(c.green() << 8))
            .u16(static_cast<unsigned>(c.blue() << 8))
            .u16(0);
    };
    const auto gradient = [&](std::uint32_t mode, std::initializer_list<std::pair<QPoint, QColor>> vertices,
                              std::initializer_list<std::uint32_t> indices) {
        Fields f;
        // The second count is of shapes, not of indices: a triangle takes three indices, a
        // rectangle two opposite corners.
        f.i32s({0, 0, 100, 100})
            .u32(static_cast<std::uint32_t>(vertices.size()))
            .u32(static_cast<std::uint32_t>(indices.size() / (mode == 2 ? 3 : 2)))
            .u32(mode);
        for (const auto& [at, colour] : vertices) vertex(f, at.x(), at.y(), colour);
        for (std::uint32_t i : indices) f.u32(i);
        return Emf(EmfWriter().record(kGradientFill, f));
    };
    const QColor red = Qt::red, green = Qt::green, blue = Qt::blue, white = Qt::white;
    // The middle of the rectangle is halfway from red to blue, 128 of each. Near (33, 33) the
    // triangle's corners weigh a third each, which gives 255 / 3 = 85 a channel. Its slanted edge
    // is x + y = 100, so (80, 80) lies outside.
    ExpectPixels({
        {"rectangle left to right",
         gradient(0, {{{0, 0}, red}, {{100, 100}, blue}}, {0, 1}),
         {{{3, 50}, red}, {{97, 50}, blue}, {{50, 50}, QColor(128, 0, 128)}}},
        {"rectangle top to bottom",
         gradient(1, {{{0, 0}, red}, {{100, 100}, blue}}, {0, 1}),
         {{{50, 3}, red}, {{50, 97}, blue}}},
        {"triangle",
         gradient(2, {{{0, 0}, red}, {{100, 0}, green}, {{0, 100}, blue}}, {0, 1, 2}),
         {{{3, 3}, red}, {{92, 3}, green}, {{3, 92}, blue}, {{80, 80}, white}, {{33, 33}, QColor(85, 85, 85)}}},
    });
}
