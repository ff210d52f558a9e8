#include "platform/metafile/dc.h"
#include "platform/metafile/players.h"

#include <map>

namespace metafile {
namespace {

constexpr std::size_t kMaxObjects = 65536;
constexpr std::uint32_t kMaxDashEntries = 16;
constexpr std::uint32_t kEtoPdy = 0x2000;
constexpr std::size_t kRecordHeader = 8;  // offsets inside records count from the type field

// x and y are read in separate statements because the reader moves on with each call; as arguments
// of one function call their order would be unspecified.
QPointF Point32(ByteReader& r) {
    const double x = r.i32();
    const double y = r.i32();
    return {x, y};
}

QPointF Point16(ByteReader& r) {
    const double x = r.i16();
    const double y = r.i16();
    return {x, y};
}

QRectF Rect32(ByteReader& r) {
    const double left = r.i32(), top = r.i32(), right = r.i32(), bottom = r.i32();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Gives either all count points or none: a count that the record cannot hold, or above
// kMaxRecordPoints, returns an empty polygon with the reader unmoved. Dividing the remaining
// bytes, not multiplying the count, keeps the test free of overflow.
QPolygonF Points(ByteReader& r, std::size_t count, bool wide) {
    QPolygonF points;
    if (count > r.remaining() / (wide ? 8 : 4) || count > kMaxRecordPoints) return points;
    points.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) points.append(wide ? Point32(r) : Point16(r));
    return points;
}

// One sum tests all six numbers, since a NaN or an infinity in one of them makes the sum
// non-finite, and six finite floats cannot overflow a double. A bad or cut-off matrix becomes the
// identity.
QTransform ReadXform(ByteReader& r) {
    const double m11 = r.f32(), m12 = r.f32(), m21 = r.f32(), m22 = r.f32(), dx = r.f32(), dy = r.f32();
    const QTransform t(m11, m12, m21, m22, dx, dy);
    return r.ok() && std::isfinite(m11 + m12 + m21 + m22 + dx + dy) ? t : QTransform();
}

// The part of a record at an offset counted from the record's start.
Bytes Part(const Record& rec, std::uint32_t offset, std::uint32_t size) {
    // The order of the tests keeps the unsigned subtractions from wrapping. Offset 8 is the first
    // parameter byte, so offset 84 with size 40 gives bytes 76 to 115 of params, provided there
    // are at least 116.
    if (offset < kRecordHeader || offset - kRecordHeader > rec.params.size() ||
        size > rec.params.size() - (offset - kRecordHeader))
        return {};
    return rec.params.subspan(offset - kRecordHeader, size);
}

// Takes its four fields from the reader even when there is no bitmap, so the caller can go on with
// the fields behind them.
std::optional<DibBits> RecordDib(const Record& rec, ByteReader& r,
                                 platform::DibAlpha alpha = platform::DibAlpha::Ignore) {
    const std::uint32_t offInfo = r.u32(), sizeInfo = r.u32(), offBits = r.u32(), sizeBits = r.u32();
    if (!r.ok() || sizeInfo == 0) return std::nullopt;
    return ReadDib(Part(rec, offInfo, sizeInfo), Part(rec, offBits, sizeBits), alpha);
}

// Region data: a 32-byte header with the rectangle count, then the rectangles.
std::optional<Rects> ReadRegion(ByteReader r) {
    // The count alone governs the loop, and at 16 bytes a rectangle it must fit what is left. A
    // count of 0 gives an empty region, not nullopt.
    r.skip(8);
    const std::uint32_t count = r.u32();
    r.skip(20);
    if (!r.ok() || count > r.remaining() / 16) return std::nullopt;
    Rects rects;
    rects.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) rects.push_back(Rect32(r).normalized());
    return rects;
}

// The face name is at most 32 UTF-16 units and ends at the first zero unit or with the record, so
// a full-length name needs no terminator.
FontDef ReadFont(ByteReader& r) {
    FontDef font;
    font.height = r.i32();
    r.i32();
    font.escapement = r.i32();
    r.i32();
    font.weight = r.i32();
    font.italic = r.u8() != 0;
    font.underline = r.u8() != 0;
    font.strikeOut = r.u8() != 0;
    font.charset = r.u8();
    r.skip(4);
    const Bytes face = r.bytes(std::min<std::size_t>(64, r.remaining()));
    QString name;
    for (std::size_t i = 0; i + 1 < face.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(face[i] | (face[i + 1] << 8));
        if (c == 0) break;
        name.append(QChar(c));
    }
    font.face = name;
    return font;
}

// Holds what lives for the whole file: the object table and a reference to the Dc, which must
// outlive the player. The selected objects are kept in the Dc's state.
class EmfPlayer {
public:
    explicit EmfPlayer(Dc& dc) : dc_(dc) {}
    void play(const Record& rec);

private:
    void playState(const Record& rec, ByteReader& r);
    void playObject(const Record& rec, ByteReader& r);
    void playShape(const Record& rec, ByteReader& r);
    void playPoly(const Record& rec, ByteReader& r);
    void playPath(const Record& rec, ByteReader& r);
    void playBitmap(const Record& rec, ByteReader& r);
    void playText(const Record& rec, ByteReader& r);
    void playRegion(const Record& rec, ByteReader& r);
    void playGradient(const Record& rec, ByteReader& r);
    std::optional<BrushDef> brushAt(std::uint32_t index) const;
    void create(std::uint32_t index, GdiObject object);
    void select(std::uint32_t index);

    Dc& dc_;
    std::map<std::uint32_t, GdiObject> objects_;
};

// One reader is passed through all groups. A group leaves it untouched unless the record type is
// one of its own, so the owner finds it at the first parameter. A type handled in two groups would
// be read a second time from the wrong place.
void EmfPlayer::play(const Record& rec) {
    ByteReader r(rec.params);
    playState(rec, r);
    playObject(rec, r);
    playShape(rec, r);
    playPoly(rec, r);
    playPath(rec, r);
    playBitmap(rec, r);
    playText(rec, r);
    playRegion(rec, r);
    playGradient(rec, r);
}

void EmfPlayer::playState(const Record& rec, ByteReader& r) {
    DcState& s = dc_.state();
    Mapping& m = s.mapping;
    switch (rec.type) {
    case emf::kSetMapMode: s.mapping.mode = r.i32(); break;
    case emf::kSetBkMode: s.bkMode = r.i32(); break;
    case emf::kSetPolyFillMode: s.fillMode = r.i32(); break;
    case emf::kSetRop2: s.rop2 = r.i32(); break;
    case emf::kSetTextAlign: s.textAlign = r.u32(); break;
    case emf::kSetTextColor: s.textColor = ColorRef(r.u32()); break;
    case emf::kSetBkColor: s.bkColor = ColorRef(r.u32()); break;
    case emf::kSetArcDirection: s.clockwise = r.u32() == 2; break;
    case emf::kSetWindowOrgEx: m.windowOrg = Point32(r); break;
    case emf::kSetViewportOrgEx: m.viewportOrg = Point32(r); break;
    case emf::kSetWindowExtEx:
    case emf::kSetViewportExtEx: {
        // A zero on either axis, or a cut-off record, leaves the earlier extents in force.
        const QPointF ext = Point32(r);
        if (!r.ok() || ext.x() == 0 || ext.y() == 0) break;
        (rec.type == emf::kSetWindowExtEx ? m.windowExt : m.viewportExt) = QSizeF(ext.x(), ext.y());
        break;
    }
    case emf::kScaleWindowExtEx:
    case emf::kScaleViewportExtEx: {
        // A zero is refused in the numerators too, since it would bring about the zero extent that
        // the setting records reject. A width of 1000 scaled by 3 / 4 becomes 750.
        const double xNum = r.i32(), xDen = r.i32(), yNum = r.i32(), yDen = r.i32();
        QSizeF& ext = rec.type == emf::kScaleWindowExtEx ? m.windowExt : m.viewportExt;
        if (r.ok() && xNum != 0 && xDen != 0 && yNum != 0 && yDen != 0)
            ext = QSizeF(ext.width() * xNum / xDen, ext.height() * yNum / yDen);
        break;
    }
    case emf::kSetWorldTransform: s.world = ReadXform(r); break;
    case emf::kModifyWorldTransform: {
        const QTransform t = ReadXform(r);
        // QTransform maps row vectors, so t * s.world applies t first and the old world after it,
        // and s.world * t the other way round. The mode follows the matrix in the record, which is
        // why the matrix is read even for the identity.
        switch (r.u32()) {
        case gdi::kMwtIdentity: s.world = QTransform(); break;
        case gdi::kMwtLeftMultiply: s.world = t * s.world; break;
        case gdi::kMwtRightMultiply: s.world = s.world * t; break;
        case gdi::kMwtSet: s.world = t; break;
        default: break;
        }
        break;
    }
    case emf::kSaveDc: dc_.save(); break;
    case emf::kRestoreDc: dc_.restore(r.i32()); break;
    case emf::kExcludeClipRect: dc_.excludeClip(Rect32(r)); break;
    case emf::kIntersectClipRect: dc_.intersectClip(Rect32(r)); break;
    case emf::kOffsetClipRgn: dc_.offsetClip(Point32(r)); break;
    case emf::kExtSelectClipRgn: {
        const std::uint32_t size = r.u32();
        const std::uint32_t mode = r.u32();
        if (!r.ok()) break;
        dc_.combineDeviceClip(
            size == 0 ? std::nullopt : ReadRegion(ByteReader(r.bytes(std::min<std::size_t>(size, r.remaining())))),
            mode);
        break;
    }
    default: break;
    }
}

void EmfPlayer::playObject(const Record& rec, ByteReader& r) {
    switch (rec.type) {
    case emf::kSelectObject: select(r.u32()); break;
    case emf::kDeleteObject: objects_.erase(r.u32()); break;
    case emf::kCreatePen: {
        const std::uint32_t index = r.u32();
        PenDef pen;
        pen.style = r.u32();
        pen.width = std::abs(double(r.i32()));
        r.i32();
        pen.color = ColorRef(r.u32());
        if (r.ok()) create(index, pen);
        break;
    }
    case emf::kExtCreatePen: {
        const std::uint32_t index = r.u32();
        r.skip(16);
        PenDef pen;
        pen.style = r.u32();
        pen.width = r.u32();
        const std::uint32_t brushStyle = r.u32();
        pen.color = ColorRef(r.u32());
        r.u32();
        const std::uint32_t entries = r.u32();
        for (std::uint32_t i = 0; i < entries && i < kMaxDashEntries && r.ok(); ++i) pen.dashes.push_back(r.u32());
        if (!(pen.style & gdi::kPsGeometric)) pen.width = 0;
        if (brushStyle == gdi::kBsNull) pen.style = (pen.style & ~gdi::kPsStyleMask) | gdi::kPsNull;
        if (r.ok()) create(index, pen);
        break;
    }
    case emf::kCreateBrushIndirect: {
        const std::uint32_t index = r.u32();
        BrushDef brush;
        brush.style = r.u32();
        brush.color = ColorRef(r.u32());
        brush.hatch = r.u32();
        if (r.ok()) create(index, brush);
        break;
    }
    case emf::kCreateMonoBrush:
    case emf::kCreateDibPatternBrushPt: {
        const std::uint32_t index = r.u32();
        r.u32();
        std::optional<DibBits> dib = RecordDib(rec, r);
        if (dib && rec.type == emf::kCreateMonoBrush) dib->monochrome = dib->layout.bitCount == 1;
        BrushDef brush{gdi::kBsDibPatternPt, Qt::gray, 0, dc_.patternTile(dib)};
        if (r.ok()) create(index, brush);
        break;
    }
    case emf::kExtCreateFontIndirectW: {
        const std::uint32_t index = r.u32();
        const FontDef font = ReadFont(r);
        if (r.ok()) create(index, font);
        break;
    }
    default: break;
    }
}

void EmfPlayer::playShape(const Record& rec, ByteReader& r) {
    switch (rec.type) {
    case emf::kMoveToEx: dc_.moveTo(Point32(r)); break;
    case emf::kLineTo: {
        const QPointF p = Point32(r);
        if (r.ok()) dc_.lineTo(p);
        break;
    }
    case emf::kRectangle:
    case emf::kEllipse:
    case emf::kRoundRect: {
        const QRectF box = Rect32(r).normalized();
        // The record gives the full width and height of the corner ellipse while addRoundedRect
        // wants radii, hence the halves below: 20 by 10 becomes 10 and 5.
        const QPointF corner = rec.type == emf::kRoundRect ? Point32(r) : QPointF();
        if (!r.ok()) break;
        QPainterPath path;
        if (rec.type == emf::kRectangle) path.addRect(box);
        if (rec.type == emf::kEllipse) path.addEllipse(box);
        if (rec.type == emf::kRoundRect) path.addRoundedRect(box, std::abs(corner.x()) / 2, std::abs(corner.y()) / 2);
        dc_.shape(path);
        break;
    }
    case emf::kArc:
    case emf::kArcTo:
    case emf::kChord:
    case emf::kPie: {
        const QRectF box = Rect32(r);
        const QPointF start = Point32(r), end = Point32(r);
        const ArcKind kind = rec.type == emf::kArc     ? ArcKind::Arc
                             : rec.type == emf::kArcTo ? ArcKind::ArcTo
                             : rec.type == emf::kChord ? ArcKind::Chord
                                                       : ArcKind::Pie;
        if (r.ok()) dc_.arc(box, start, end, kind);
        break;
    }
    case emf::kAngleArc: {
        const QPointF centre = Point32(r);
        const double radius = r.u32();
        const double start = r.f32(), sweep = r.f32();
        if (r.ok() && std::isfinite(start) && std::isfinite(sweep)) dc_.angleArc(centre, radius, start, sweep);
        break;
    }
    case emf::kSetPixelV: {
        const QPointF p = Point32(r);
        const QColor color = ColorRef(r.u32());
        if (r.ok()) dc_.setPixel(p, color);
        break;
    }
    default: break;
    }
}

void EmfPlayer::playPoly(const Record& rec, ByteReader& r) {
    const bool wide = rec.type < emf::kPolyBezier16;
    switch (rec.type) {
    case emf::kPolyBezier:
    case emf::kPolygon:
    case emf::kPolyline:
    case emf::kPolyBezierTo:
    case emf::kPolyLineTo:
    case emf::kPolyBezier16:
    case emf::kPolygon16:
    case emf::kPolyline16:
    case emf::kPolyBezierTo16:
    case emf::kPolyLineTo16: {
        r.skip(16);
        const QPolygonF points = Points(r, r.u32(), wide);
        // The five 16-bit types follow the order of their 32-bit twins, so a shift folds one onto
        // the other: kPolyline16 is 87, and 87 - 85 + 2 = 4 is kPolyline. Both polygon types land
        // in default.
        switch (wide ? rec.type : rec.type - emf::kPolyBezier16 + emf::kPolyBezier) {
        case emf::kPolyBezier: dc_.polyBezier(points); break;
        case emf::kPolyline: dc_.polyline(points); break;
        case emf::kPolyBezierTo: dc_.polyBezierTo(points); break;
        case emf::kPolyLineTo: dc_.polylineTo(points); break;
        default:
            if (points.size() >= 2) {
                QPainterPath path;
                path.addPolygon(points);
                path.closeSubpath();
                dc_.shape(path);
            }
        }
        break;
    }
    case emf::kPolyPolyline:
    case emf::kPolyPolygon:
    case emf::kPolyPolyline16:
    case emf::kPolyPolygon16: {
        r.skip(16);
        const std::uint32_t polys = r.u32();
        r.u32();
        // A count takes four bytes, so this keeps the list below within what the record holds.
        // Points then checks each count itself.
        if (!r.ok() || polys > r.remaining() / 4) break;
        std::vector<std::uint32_t> counts;
        for (std::uint32_t i = 0; i < polys; ++i) counts.push_back(r.u32());
        const bool polygon = rec.type == emf::kPolyPolygon || rec.type == emf::kPolyPolygon16;
        // Polygons are gathered in one path so that they are filled together and an inner one can
        // cut a hole; polylines have no fill and are drawn one by one.
        QPainterPath path;
        for (std::uint32_t count : counts) {
            const QPolygonF points = Points(r, count, rec.type < emf::kPolyBezier16);
            // After a refused count the reader is not where the next polygon starts, so the rest
            // is dropped; polygons gathered before it are still drawn.
            if (points.size() != static_cast<qsizetype>(count)) break;
            if (!polygon) {
                dc_.polyline(points);
                continue;
            }
            path.addPolygon(points);
            path.closeSubpath();
        }
        if (polygon) dc_.shape(path);
        break;
    }
    case emf::kPolyDraw:
    case emf::kPolyDraw16: {
        r.skip(16);
        const std::uint32_t count = r.u32();
        const QPolygonF points = Points(r, count, rec.type == emf::kPolyDraw);
        // One type byte per point follows the points. If the points were refused nothing is read,
        // so polyDraw gets two lists of equal length, both empty in that case.
        const Bytes types = r.bytes(points.size() == static_cast<qsizetype>(count) ? count : 0);
        if (r.ok() && count > 0) dc_.polyDraw(points, std::vector<std::uint8_t>(types.begin(), types.end()));
        break;
    }
    default: break;
    }
}

void EmfPlayer::playPath(const Record& rec, ByteReader& r) {
    switch (rec.type) {
    case emf::kBeginPath: dc_.beginPath(); break;
    case emf::kEndPath: dc_.endPath(); break;
    case emf::kAbortPath: dc_.abortPath(); break;
    case emf::kCloseFigure: dc_.closeFigure(); break;
    case emf::kFillPath: dc_.fillPath(); break;
    case emf::kStrokePath: dc_.strokePath(); break;
    case emf::kStrokeAndFillPath: dc_.strokeAndFillPath(); break;
    case emf::kSelectClipPath: dc_.selectClipPath(r.u32()); break;
    default: break;
    }
}

void EmfPlayer::playBitmap(const Record& rec, ByteReader& r) {
    switch (rec.type) {
    case emf::kBitBlt:
    case emf::kStretchBlt:
    case emf::kAlphaBlend: {
        r.skip(16);
        const QPointF at = Point32(r), size = Point32(r);
        // For a blend this field is no raster operation but packed options: 0x01800000 has bit 24
        // set, so the pixels carry alpha, and 0x80 = 128 as constant alpha, 128 / 255 or about
        // 0.5.
        const std::uint32_t rop = r.u32();
        const QPointF src = Point32(r);
        r.skip(24 + 4 + 4);
        // A blend keeps the bitmap's own alpha when its format says so, and a constant alpha.
        const bool blend = rec.type == emf::kAlphaBlend;
        const auto bitmap = RecordDib(
            rec, r, blend && (rop >> 24) & 1 ? platform::DibAlpha::Premultiplied : platform::DibAlpha::Ignore);
        // A plain copy has no source size of its own and uses the destination's; the other two
        // keep it behind the bitmap fields, so it can be read only after RecordDib.
        const QPointF srcSize = rec.type == emf::kBitBlt ? size : Point32(r);
        if (!r.ok()) break;
        dc_.blit(QRectF(at, QSizeF(size.x(), size.y())), bitmap, QRectF(src, QSizeF(srcSize.x(), srcSize.y())),
                 blend ? gdi::kSrcCopy : rop, blend ? ((rop >> 16) & 0xFF) / 255.0 : 1.0);
        break;
    }
    case emf::kStretchDiBits:
    case emf::kSetDiBitsToDevice: {
        r.skip(16);
        const QPointF at = Point32(r), src = Point32(r), srcSize = Point32(r);
        const auto bitmap = RecordDib(rec, r);
        r.u32();
        const std::uint32_t rop = rec.type == emf::kStretchDiBits ? r.u32() : gdi::kSrcCopy;
        const QPointF size = rec.type == emf::kStretchDiBits ? Point32(r) : srcSize;
        if (!r.ok() || !bitmap) break;
        // The record's source y counts from the bottom of the bitmap, this rectangle from its top:
        // height 100, y 10 and 30 rows give a top of 100 - 10 - 30 = 60.
        const QRectF source(src.x(), bitmap->size().height() - src.y() - srcSize.y(), srcSize.x(), srcSize.y());
        dc_.blit(QRectF(at, QSizeF(size.x(), size.y())), bitmap, source, rop);
        break;
    }
    default: break;
    }
}

void EmfPlayer::playRegion(const Record& rec, ByteReader& r) {
    if (rec.type < emf::kFillRgn || rec.type > emf::kPaintRgn) return;
    r.skip(16);
    const std::uint32_t size = r.u32();
    const bool withBrush = rec.type == emf::kFillRgn || rec.type == emf::kFrameRgn;
    // The brush index comes before the frame thickness and the region data, so the reads must keep
    // this order. kPaintRgn uses the current brush; an index that holds no brush leads to no
    // drawing.
    const std::optional<BrushDef> brush = withBrush ? brushAt(r.u32()) : dc_.state().brush;
    const QPointF thickness = rec.type == emf::kFrameRgn ? Point32(r) : QPointF();
    if (!r.ok()) return;
    const std::optional<Rects> region = ReadRegion(ByteReader(r.bytes(std::min<std::size_t>(size, r.remaining()))));
    if (!region) return;
    if (rec.type == emf::kInvertRgn) {
        dc_.invertRegion(*region);
    } else if (brush && rec.type == emf::kFrameRgn) {
        dc_.frameRegion(*region, *brush, QSizeF(thickness.x(), thickness.y()));
    } else if (brush) {
        dc_.fillRegion(*region, *brush);
    }
}

// Vertices with 16-bit colour channels, then rectangles or triangles that name them.
void EmfPlayer::playGradient(const Record& rec, ByteReader& r) {
    if (rec.type != emf::kGradientFill) return;
    r.skip(16);
    const std::uint32_t count = r.u32(), shapes = r.u32(), mode = r.u32();
    if (!r.ok() || count > r.remaining() / 16) return;
    std::vector<QPointF> points;
    std::vector<QColor> colours;
    for (std::uint32_t i = 0; i < count; ++i) {
        points.push_back(Point32(r));
        const int red = r.u16() >> 8, green = r.u16() >> 8, blue = r.u16() >> 8;
        r.u16();
        colours.emplace_back(red, green, blue);
    }
    const bool triangles = mode == gdi::kGradientTriangle;
    if (mode > gdi::kGradientTriangle || shapes > r.remaining() / (triangles ? 12 : 8)) return;
    // One record can hold very many shapes, so the budget is asked here too and not just between
    // records.
    for (std::uint32_t s = 0; s < shapes && !dc_.spent(); ++s) {
        // c stays 0 for rectangles, which passes the range test whenever a does. A bad index skips
        // its own shape, and the reader is already at the next one.
        const std::uint32_t a = r.u32(), b = r.u32(), c = triangles ? r.u32() : 0;
        if (a >= count || b >= count || c >= count) continue;
        if (triangles) {
            dc_.gradientTriangle({points[a], points[b], points[c]}, {colours[a], colours[b], colours[c]});
        } else {
            dc_.gradientRect(QRectF(points[a], points[b]), colours[a], colours[b], mode == gdi::kGradientRectV);
        }
    }
}

std::optional<BrushDef> EmfPlayer::brushAt(std::uint32_t index) const {
    const auto found = objects_.find(index);
    // The stock bit decides first, whatever the table holds. An index that leads to a pen or a
    // font gives nullopt.
    const GdiObject object = index & gdi::kStockObject ? StockObject(index)
                             : found != objects_.end() ? found->second
                                                       : GdiObject{};
    if (const auto* brush = std::get_if<BrushDef>(&object)) return *brush;
    return std::nullopt;
}

// The low byte comes first, and an odd byte at the end is dropped. A character outside the basic
// plane stays two QChars, so the text length equals the count of 16-bit units that the advances
// are matched with.
QString Utf16Text(Bytes text) {
    QString out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) out.append(QChar(char16_t(text[i] | (text[i + 1] << 8))));
    return out;
}

void EmfPlayer::playText(const Record& rec, ByteReader& r) {
    if (rec.type == emf::kSmallTextOut) {
        // Characters of one byte are the low bytes of their Unicode values.
        TextRun run;
        run.reference = Point32(r);
        const std::uint32_t count = r.u32();
        run.options = r.u32();
        r.skip(12);  // graphics mode and scales
        // The rectangle's 16 bytes are absent when this option is set, and reading them regardless
        // would eat into the text.
        if (!(run.options & gdi::kEtoNoRect)) run.rect = Rect32(r);
        const bool narrow = run.options & gdi::kEtoSmallChars;
        const Bytes text = r.bytes(narrow ? count : std::size_t{count} * 2);
        if (!r.ok()) return;
        run.text = narrow ? QString::fromLatin1(reinterpret_cast<const char*>(text.data()),
                                                static_cast<qsizetype>(text.size()))
                          : Utf16Text(text);
        dc_.text(run);
        return;
    }
    if (rec.type != emf::kExtTextOutW && rec.type != emf::kExtTextOutA) return;
    r.skip(16 + 12);
    TextRun run;
    run.reference = Point32(r);
    const std::uint32_t count = r.u32();
    const std::uint32_t offString = r.u32();
    run.options = r.u32();
    const QRectF rect = Rect32(r);
    const std::uint32_t offDx = r.u32();
    if (!r.ok()) return;
    if (!rect.isNull()) run.rect = rect;
    const bool wide = rec.type == emf::kExtTextOutW;
    const Bytes text = Part(rec, offString, wide ? 2 * count : count);
    // An empty part with a count above 0 comes from a bad offset or size. A count of 0 goes on,
    // because Dc::text can still fill the opaque rectangle.
    if (text.empty() && count > 0) return;
    run.text = wide ? Utf16Text(text) : DecodeText(text, dc_.state().font.charset);
    const std::uint32_t step = run.options & kEtoPdy ? 2 : 1;
    // Three characters with x and y take 3 * 4 * 2 = 24 bytes. If they do not fit, Part gives
    // nothing, advances stays empty and Dc::text falls back on the font's own widths.
    ByteReader dx(Part(rec, offDx, static_cast<std::uint32_t>(run.text.size()) * 4 * step));
    // 8-bit text of two-byte code pages gives an advance per byte, not per character.
    if (offDx != 0 && dx.size() > 0 && run.text.size() == static_cast<qsizetype>(count)) {
        for (qsizetype i = 0; i < run.text.size(); ++i) {
            const double x = dx.i32();
            const double y = step == 2 ? dx.i32() : 0;
            run.advances.emplace_back(x, y);
        }
    }
    dc_.text(run);
}

void EmfPlayer::create(std::uint32_t index, GdiObject object) {
    // select and brushAt answer stock indices without the table, so an entry stored under one
    // would never be used.
    if (index & gdi::kStockObject) return;
    if (objects_.size() >= kMaxObjects && !objects_.contains(index)) return;
    objects_[index] = std::move(object);
}

void EmfPlayer::select(std::uint32_t index) {
    GdiObject stock;
    const GdiObject* selected = nullptr;
    if (index & gdi::kStockObject) {
        stock = StockObject(index);
        selected = &stock;
    } else if (auto it = objects_.find(index); it != objects_.end()) {
        selected = &it->second;
    }
    // An unknown index leaves the selection as it is. The variant holds one kind, so at most one
    // assignment below runs.
    if (!selected) return;
    DcState& s = dc_.state();
    if (const auto* pen = std::get_if<PenDef>(selected)) s.pen = *pen;
    if (const auto* brush = std::get_if<BrushDef>(selected)) s.brush = *brush;
    if (const auto* font = std::get_if<FontDef>(selected)) s.font = *font;
}

}  // namespace

PlayOutcome PlayEmf(const EmfFile& file, QPainter& painter, QSize target, const std::stop_token& stop) {
    Dc dc(painter, RectToRect(file.frame, QRectF(QPointF(), target)), file.pixelsPerMm, stop);
    EmfPlayer player(dc);
    RecordWalk records(file.records, Format::Emf);
    while (const auto rec = records.next()) {
        if (dc.spent() || stop.stop_requested()) break;
        player.play(*rec);
    }
    return {dc.draws(), dc.spent() || dc.cutDraws() > 0};
}

}  // namespace metafile
