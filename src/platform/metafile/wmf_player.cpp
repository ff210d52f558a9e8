#include "platform/metafile/dc.h"
#include "platform/metafile/players.h"

#include <set>

namespace metafile {
namespace {

// Indexes in the records are 16 bits wide, so the last slot, 65534, can still be named.
constexpr std::size_t kMaxObjects = 65535;

// The separate statements fix the reading order: y comes first in the file, and swapping the two
// lines would mirror the picture across its diagonal.
QPointF YX(ByteReader& r) {
    const double y = r.i16();
    const double x = r.i16();
    return {x, y};
}

// Point arrays, unlike single points, store x first.
QPointF XY(ByteReader& r) {
    const double x = r.i16();
    const double y = r.i16();
    return {x, y};
}

// Rectangles are stored bottom, right, top, left.
QRectF Box(ByteReader& r) {
    // Declarators are initialised from left to right, so their order here is the order in the
    // file. The result is not normalized: width or height is negative when the corners are
    // swapped.
    const double bottom = r.i16(), right = r.i16(), top = r.i16(), left = r.i16();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// A point takes 4 bytes, so the count is checked against the bytes left before memory is reserved.
// With 39 bytes left, 39 / 4 = 9, and a count of 10 gives an empty polygon, not a partial one;
// callers have to look at the size.
QPolygonF Points(ByteReader& r, std::size_t count) {
    QPolygonF points;
    if (count > r.remaining() / 4 || count > kMaxRecordPoints) return points;
    points.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) points.append(XY(r));
    return points;
}

// The point of a record without a bitmap: only as long as its type's high byte tells.
bool WithoutBitmap(const Record& rec) { return rec.params.size() == 2 * (rec.type >> 8); }

// The source rectangle of a bitmap stored bottom row first, given from its bottom.
QRectF FromBottom(const DibBits& bitmap, double x, double y, double w, double h) {
    // In a bitmap 100 rows high, y = 10 and h = 20 give a top of 100 - 10 - 20 = 70, counted from
    // the upper edge.
    return QRectF(x, bitmap.size().height() - y - h, w, h);
}

// A region object: two unused words, its type, an unused word, its size,
// the scan count, the widest scan, its bounds, then the scans. None when its
// scans do not fit the record.
std::optional<Rects> ReadRegion(ByteReader r) {
    r.skip(8);
    const std::uint16_t scans = r.u16();
    r.skip(2);
    const QRectF bounds = [&] {
        const double left = r.i16(), top = r.i16(), right = r.i16(), bottom = r.i16();
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    }();
    Rects rects;
    for (std::uint16_t s = 0; s < scans && r.ok(); ++s) {
        const std::uint16_t count = r.u16();
        const double top = r.i16(), bottom = r.i16();
        if (count > r.remaining() / 2) return std::nullopt;
        for (std::uint16_t i = 0; i + 1 < count; i += 2) {
            const double left = r.i16(), right = r.i16();
            rects.push_back(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized());
        }
        r.skip(2 * (count % 2));
        r.u16();
    }
    if (!r.ok()) return std::nullopt;
    if (scans == 0) rects.push_back(bounds.normalized());
    return rects;
}

FontDef ReadFont(ByteReader& r) {
    FontDef font;
    font.height = r.i16();
    r.i16();
    font.escapement = r.i16();
    r.i16();
    font.weight = r.i16();
    font.italic = r.u8() != 0;
    font.underline = r.u8() != 0;
    font.strikeOut = r.u8() != 0;
    font.charset = r.u8();
    r.skip(4);
    // A face's name is in a code page, even a symbol font's.
    const int nameCharset = font.charset == gdi::kSymbolCharset ? gdi::kAnsiCharset : font.charset;
    font.face = DecodeText(r.bytes(std::min<std::size_t>(32, r.remaining())), nameCharset);
    return font;
}

// Holds the object table and translates records into calls on the Dc, which it only borrows: the
// Dc must outlive the player.
class WmfPlayer {
public:
    explicit WmfPlayer(Dc& dc) : dc_(dc) {}
    void play(const Record& rec);

private:
    void playState(const Record& rec, ByteReader& r);
    void playObject(const Record& rec, ByteReader& r);
    void playShape(const Record& rec, ByteReader& r);
    void playBitmap(const Record& rec, ByteReader& r);
    void playText(const Record& rec, ByteReader& r);
    void playRegion(const Record& rec, ByteReader& r);
    void create(GdiObject object);
    void select(std::uint16_t index);
    void remove(std::uint16_t index);
    const GdiObject* object(std::uint16_t index) const;

    Dc& dc_;
    // The position is the object's number. An empty optional is a deleted object, while a
    // monostate is a live one that has nothing to select.
    std::vector<std::optional<GdiObject>> objects_;
    // Numbers of the empty slots in objects_. The set is ordered, so its first element is the
    // lowest.
    std::set<std::size_t> free_;
};

// The handlers share one reader. This works because a handler reads nothing unless the type is its
// own, so the right one still finds the reader at the start. A type handled in two of them would
// be read from the wrong place the second time.
void WmfPlayer::play(const Record& rec) {
    ByteReader r(rec.params);
    playState(rec, r);
    playObject(rec, r);
    playShape(rec, r);
    playBitmap(rec, r);
    playText(rec, r);
    playRegion(rec, r);
}

// Region, then brush where the record takes one, then the frame's height and width.
void WmfPlayer::playRegion(const Record& rec, ByteReader& r) {
    if (rec.type != wmf::kFillRegion && rec.type != wmf::kFrameRegion && rec.type != wmf::kInvertRegion &&
        rec.type != wmf::kPaintRegion)
        return;
    // An unknown number, or one of another kind of object, ends as null here, as get_if accepts a
    // null pointer. The brush number must be read after the region's; the invert and paint records
    // carry none, so they start from the current brush.
    const auto* region = std::get_if<RegionDef>(object(r.u16()));
    const bool withBrush = rec.type == wmf::kFillRegion || rec.type == wmf::kFrameRegion;
    const BrushDef* brush = withBrush ? std::get_if<BrushDef>(object(r.u16())) : &dc_.state().brush;
    const double h = rec.type == wmf::kFrameRegion ? r.i16() : 0;
    const double w = rec.type == wmf::kFrameRegion ? r.i16() : 0;
    // Without a region nothing is drawn, and a fill or frame whose brush is missing falls through
    // the branches below.
    if (!r.ok() || !region) return;
    if (rec.type == wmf::kInvertRegion) {
        dc_.invertRegion(region->rects);
    } else if (brush && rec.type == wmf::kFrameRegion) {
        dc_.frameRegion(region->rects, *brush, QSizeF(w, h));
    } else if (brush) {
        dc_.fillRegion(region->rects, *brush);
    }
}

// The references to the state last for one record only, so none is held across a save or restore.
void WmfPlayer::playState(const Record& rec, ByteReader& r) {
    DcState& s = dc_.state();
    Mapping& m = s.mapping;
    switch (rec.type) {
    case wmf::kSetBkColor: s.bkColor = ColorRef(r.u32()); break;
    case wmf::kSetBkMode: s.bkMode = r.u16(); break;
    case wmf::kSetRop2: s.rop2 = r.u16(); break;
    case wmf::kSetPolyFillMode: s.fillMode = r.u16(); break;
    case wmf::kSetTextColor: s.textColor = ColorRef(r.u32()); break;
    case wmf::kSetTextAlign: s.textAlign = r.u16(); break;
    case wmf::kSetWindowOrg: m.windowOrg = YX(r); break;
    case wmf::kSetWindowExt: {
        const QPointF ext = YX(r);
        // A zero extent would leave no scale between logical units and the picture, so the
        // previous extent stays.
        if (r.ok() && ext.x() != 0 && ext.y() != 0) m.windowExt = QSizeF(ext.x(), ext.y());
        break;
    }
    case wmf::kOffsetWindowOrg: m.windowOrg += YX(r); break;
    // Denominators come before numerators, y before x. A width of 1000 with xNum 1 and xDen 2
    // becomes 500. A zero denominator cannot be divided by and a zero numerator would collapse the
    // window, so either leaves the extent alone.
    case wmf::kScaleWindowExt: {
        const double yDen = r.i16(), yNum = r.i16(), xDen = r.i16(), xNum = r.i16();
        if (xDen != 0 && yDen != 0 && xNum != 0 && yNum != 0)
            m.windowExt = QSizeF(m.windowExt.width() * xNum / xDen, m.windowExt.height() * yNum / yDen);
        break;
    }
    case wmf::kSaveDc: dc_.save(); break;
    case wmf::kRestoreDc: dc_.restore(r.i16()); break;
    case wmf::kExcludeClipRect: dc_.excludeClip(Box(r)); break;
    case wmf::kIntersectClipRect: dc_.intersectClip(Box(r)); break;
    case wmf::kOffsetClipRgn: dc_.offsetClip(YX(r)); break;
    case wmf::kSelectClipRegion:
        if (const auto* region = std::get_if<RegionDef>(object(r.u16()))) dc_.selectLogicalClip(region->rects);
        break;
    default: break;
    }
}

void WmfPlayer::playObject(const Record& rec, ByteReader& r) {
    switch (rec.type) {
    case wmf::kSelectObject: select(r.u16()); break;
    case wmf::kDeleteObject: remove(r.u16()); break;
    case wmf::kCreatePenIndirect: {
        PenDef pen;
        pen.style = r.u16();
        pen.width = std::abs(double(r.i16()));
        r.i16();
        pen.color = ColorRef(r.u32());
        create(pen);
        break;
    }
    case wmf::kCreateBrushIndirect: {
        BrushDef brush;
        brush.style = r.u16();
        brush.color = ColorRef(r.u32());
        brush.hatch = r.u16();
        create(brush);
        break;
    }
    case wmf::kDibCreatePatternBrush: {
        r.skip(4);
        BrushDef brush{gdi::kBsDibPattern, Qt::gray, 0, dc_.patternTile(ReadPackedDib(r.bytes(r.remaining())))};
        create(brush);
        break;
    }
    case wmf::kCreatePatternBrush:
        create(BrushDef{gdi::kBsPattern, Qt::gray, 0, dc_.patternTile(ReadBitmap16(r.bytes(r.remaining())))});
        break;
    case wmf::kCreateFontIndirect: create(ReadFont(r)); break;
    case wmf::kCreateRegion: {
        // A region refused still takes its slot, as the records after it count on.
        const std::optional<Rects> region = ReadRegion(r);
        create(region ? GdiObject(RegionDef{*region}) : GdiObject(std::monostate{}));
        break;
    }
    case wmf::kCreatePalette: create(std::monostate{}); break;
    default: break;
    }
}

// Coordinates are read first and r.ok() is asked before most drawing calls, so that a truncated
// record does not draw a shape from incomplete numbers.
void WmfPlayer::playShape(const Record& rec, ByteReader& r) {
    switch (rec.type) {
    case wmf::kMoveTo: dc_.moveTo(YX(r)); break;
    case wmf::kLineTo: {
        const QPointF p = YX(r);
        if (r.ok()) dc_.lineTo(p);
        break;
    }
    case wmf::kRectangle: {
        QPainterPath path;
        path.addRect(Box(r));
        if (r.ok()) dc_.shape(path);
        break;
    }
    case wmf::kRoundRect: {
        const double h = r.i16(), w = r.i16();
        const QRectF box = Box(r);
        QPainterPath path;
        // The record gives the full width and height of the corner ellipse, Qt wants radii: a
        // width of 20 becomes 10.
        path.addRoundedRect(box.normalized(), std::abs(w) / 2, std::abs(h) / 2);
        if (r.ok()) dc_.shape(path);
        break;
    }
    case wmf::kEllipse: {
        QPainterPath path;
        path.addEllipse(Box(r).normalized());
        if (r.ok()) dc_.shape(path);
        break;
    }
    case wmf::kArc:
    case wmf::kPie:
    case wmf::kChord: {
        // The end point is stored before the start point, while arc takes the start first.
        const QPointF end = YX(r), start = YX(r);
        const QRectF box = Box(r);
        const ArcKind kind = rec.type == wmf::kArc   ? ArcKind::Arc
                             : rec.type == wmf::kPie ? ArcKind::Pie
                                                     : ArcKind::Chord;
        if (r.ok()) dc_.arc(box, start, end, kind);
        break;
    }
    case wmf::kPolygon:
    case wmf::kPolyline: {
        // The count is read before Points runs, so the reader already stands at the first point. A
        // count that does not fit comes back as no points.
        const QPolygonF points = Points(r, r.u16());
        if (rec.type == wmf::kPolyline) {
            dc_.polyline(points);
        } else if (points.size() >= 2) {
            QPainterPath path;
            path.addPolygon(points);
            path.closeSubpath();
            dc_.shape(path);
        }
        break;
    }
    // All counts come before the first point, so they are collected first. The polygons go into
    // one path, not one each, so that the fill mode decides how overlaps are filled, for instance
    // as holes.
    case wmf::kPolyPolygon: {
        const std::uint16_t polygons = r.u16();
        std::vector<std::uint16_t> counts;
        for (std::uint16_t i = 0; i < polygons && r.ok(); ++i) counts.push_back(r.u16());
        QPainterPath path;
        for (std::uint16_t count : counts) {
            const QPolygonF points = Points(r, count);
            // A count that does not fit makes the start of the following polygons unknown, so
            // reading stops; those already in the path are still drawn.
            if (points.size() != count) break;
            path.addPolygon(points);
            path.closeSubpath();
        }
        dc_.shape(path);
        break;
    }
    case wmf::kSetPixel: {
        const QColor color = ColorRef(r.u32());
        const QPointF p = YX(r);
        if (r.ok()) dc_.setPixel(p, color);
        break;
    }
    default: break;
    }
}

void WmfPlayer::playBitmap(const Record& rec, ByteReader& r) {
    switch (rec.type) {
    case wmf::kPatBlt: {
        const std::uint32_t rop = r.u32();
        const double h = r.i16(), w = r.i16();
        const QPointF at = YX(r);
        if (r.ok()) dc_.patBlt(QRectF(at, QSizeF(w, h)), rop);
        break;
    }
    case wmf::kBitBlt:
    case wmf::kDibBitBlt: {
        const std::uint32_t rop = r.u32();
        const QPointF src = YX(r);
        // A record without a bitmap has one unused word before the destination: 4 + 4 + 2 + 4 + 4
        // = 18 bytes, or 9 words, matching the high byte 9 of its type. The word must be skipped
        // or height and width would be read shifted.
        const bool bare = WithoutBitmap(rec);
        if (bare) r.u16();
        const double h = r.i16(), w = r.i16();
        const QPointF at = YX(r);
        if (!r.ok()) break;
        // No bitmap can mean two things. A bare record is still passed to blit, with no source,
        // while a bitmap that was not decoded, as with kBitBlt, drops the record.
        const auto bitmap = bare || rec.type == wmf::kBitBlt ? std::nullopt : ReadPackedDib(r.bytes(r.remaining()));
        if (bare || bitmap) dc_.blit(QRectF(at, QSizeF(w, h)), bitmap, QRectF(src, QSizeF(w, h)), rop);
        break;
    }
    case wmf::kStretchBlt:
    case wmf::kDibStretchBlt:
    case wmf::kStretchDib: {
        const std::uint32_t rop = r.u32();
        // Only this type has an extra word here, ahead of the source size.
        if (rec.type == wmf::kStretchDib) r.u16();
        const double sh = r.i16(), sw = r.i16();
        const QPointF src = YX(r);
        const bool bare = rec.type != wmf::kStretchDib && WithoutBitmap(rec);
        if (bare) r.u16();
        const double h = r.i16(), w = r.i16();
        const QPointF at = YX(r);
        if (!r.ok()) break;
        const auto bitmap = bare || rec.type == wmf::kStretchBlt ? std::nullopt : ReadPackedDib(r.bytes(r.remaining()));
        // Past this line bitmap is empty only for a bare record. kStretchDib is never bare, so it
        // can be dereferenced below.
        if (!bare && !bitmap) break;
        const QRectF source =
            rec.type == wmf::kStretchDib ? FromBottom(*bitmap, src.x(), src.y(), sw, sh) : QRectF(src, QSizeF(sw, sh));
        dc_.blit(QRectF(at, QSizeF(w, h)), bitmap, source, rop);
        break;
    }
    case wmf::kSetDibToDev: {
        // Three words precede the source point and are not used. The record has one size for both
        // source and destination, so the bitmap is copied without scaling.
        r.skip(6);
        const QPointF src = YX(r);
        const double h = r.i16(), w = r.i16();
        const QPointF at = YX(r);
        const auto bitmap = ReadPackedDib(r.bytes(r.remaining()));
        if (r.ok() && bitmap)
            dc_.blit(QRectF(at, QSizeF(w, h)), bitmap, FromBottom(*bitmap, src.x(), src.y(), w, h), gdi::kSrcCopy);
        break;
    }
    default: break;
    }
}

void WmfPlayer::playText(const Record& rec, ByteReader& r) {
    TextRun run;
    if (rec.type == wmf::kTextOut) {
        const std::uint16_t length = r.u16();
        run.text = DecodeText(r.bytes(length), dc_.state().font.charset);
        // Strings are padded to an even length: 5 characters take 6 bytes, and the position
        // follows the padding.
        r.skip(length % 2);
        run.reference = YX(r);
        if (r.ok()) dc_.text(run);
    } else if (rec.type == wmf::kExtTextOut) {
        run.reference = YX(r);
        const std::int16_t length = r.i16();
        run.options = r.u16();
        // The rectangle is in the record only when one of these options is set; reading it
        // otherwise would consume the start of the text.
        if (run.options & (gdi::kEtoOpaque | gdi::kEtoClipped)) {
            const double left = r.i16(), top = r.i16(), right = r.i16(), bottom = r.i16();
            run.rect = QRectF(QPointF(left, top), QPointF(right, bottom));
        }
        // A negative length would turn into a huge size in the cast below.
        if (!r.ok() || length < 0) return;
        const Bytes text = r.bytes(static_cast<std::size_t>(length));
        run.text = DecodeText(text, dc_.state().font.charset);
        r.skip(static_cast<std::size_t>(length) % 2);
        // Advances are stored per byte of text, so they are used only if decoding gave one
        // character per byte, which double-byte charsets may not, and only if all are present.
        // Three bytes of text need 6 more; with 4 left, the text is drawn without advances.
        if (r.remaining() >= 2 * text.size() && static_cast<qsizetype>(text.size()) == run.text.size()) {
            for (std::size_t i = 0; i < text.size(); ++i) run.advances.emplace_back(r.i16(), 0);
        }
        if (r.ok()) dc_.text(run);
    }
}

// Takes the lowest free number, as WMF expects. With 0, 1 and 2 in use and 1 deleted, the next
// object becomes 1 and the one after it 3. When the table is full and no slot is free, the object
// is dropped.
void WmfPlayer::create(GdiObject object) {
    if (!free_.empty()) {
        // The slot is filled before its number is erased, since both steps find it through
        // begin().
        objects_[*free_.begin()] = std::move(object);
        free_.erase(free_.begin());
    } else if (objects_.size() < kMaxObjects) {
        objects_.emplace_back(std::move(object));
    }
}

// Gives null for a number past the end or a deleted object. The pointer leads into objects_, which
// may move when create adds a slot, so it should be used at once and not stored.
const GdiObject* WmfPlayer::object(std::uint16_t index) const {
    if (index >= objects_.size() || !objects_[index]) return nullptr;
    return &*objects_[index];
}

// Pens, brushes and fonts are copied into the state, so deleting the object afterwards does not
// change what is selected. A monostate matches none of the kinds and changes nothing.
void WmfPlayer::select(std::uint16_t index) {
    const GdiObject* selected = object(index);
    if (!selected) return;
    DcState& s = dc_.state();
    if (const auto* pen = std::get_if<PenDef>(selected)) s.pen = *pen;
    if (const auto* brush = std::get_if<BrushDef>(selected)) s.brush = *brush;
    if (const auto* font = std::get_if<FontDef>(selected)) s.font = *font;
    if (const auto* region = std::get_if<RegionDef>(selected)) dc_.selectLogicalClip(region->rects);
}

// The slot is emptied but not taken out, because erasing it would renumber the objects behind it.
// Deleting twice does nothing the second time, which keeps free_ equal to the set of empty slots.
void WmfPlayer::remove(std::uint16_t index) {
    if (index >= objects_.size() || !objects_[index]) return;
    objects_[index].reset();
    free_.insert(index);
}

}  // namespace

PlayOutcome PlayWmf(const WmfFile& file, QPainter& painter, QSize target, const std::stop_token& stop) {
    Dc dc(painter, RectToRect(file.window, QRectF(QPointF(), target)), QSizeF(1, 1), stop);
    // The picture's window is laid onto its own rectangle: the records move and
    // scale the window, and the mapping mode is taken as anisotropic throughout.
    Mapping& m = dc.state().mapping;
    m.mode = gdi::kMmAnisotropic;
    m.windowOrg = m.viewportOrg = file.window.topLeft();
    m.windowExt = m.viewportExt = file.window.size();
    WmfPlayer player(dc);
    RecordWalk records(file.records, Format::Wmf);
    while (const auto rec = records.next()) {
        if (dc.spent() || stop.stop_requested()) break;
        player.play(*rec);
    }
    return {dc.draws(), dc.spent() || dc.cutDraws() > 0};
}

}  // namespace metafile
