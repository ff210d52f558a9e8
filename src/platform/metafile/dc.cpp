#include "platform/metafile/dc.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace metafile {
namespace {

constexpr std::size_t kMaxSavedStates = 1024;
constexpr int kMaxPathElements = 1 << 22;
constexpr double kMaxPenWidth = 32767;  // QPen's own limit, in logical units

// The work one picture may cost: a fixed part, enough for drawings of
// ordinary detail, and a part that grows with the target, since a larger
// target is worth more time. Spent, it has cost about what decoding a large
// photo for the preview does (a pixel of a wide stroke takes some 30 ns).
constexpr std::int64_t kBasePoints = std::int64_t{1} << 20;
constexpr double kPointsPerTargetPixel = 1;
constexpr double kBasePixels = 1 << 20;
constexpr double kPixelsPerTargetPixel = 16;
// No one draw costs more than the fixed part, so that a stop asked for
// between records comes soon at any size; the rest of it is left out.
constexpr double kMaxDrawPixels = kBasePixels;
// Filling an area costs a fraction of stroking one; every edge that crosses a
// row of pixels costs a lot more, as the rasterizer sorts the crossings.
constexpr double kFillAreaWeight = 0.25;
constexpr double kFillEdgeWeight = 16;
constexpr double kMaxSmoothCrossings = 1 << 14;
// Each figure of a fill costs the rasterizer a setup of its own, some
// microseconds once a path holds thousands of them (a region's rectangles).
constexpr std::int64_t kFillFigurePoints = 64;
// A curve is flattened into at most 512 segments, about two per pixel of its
// control polygon; each of its three control legs is counted for a third.
constexpr double kMaxCurveLegPoints = 171;
// A shaded rectangle builds its gradient's colour table, however small it is.
constexpr std::int64_t kGradientRectPoints = 16;
// Every draw sets the painter up (clip, modes, transform, pen), about two
// microseconds however little it then draws.
constexpr std::int64_t kDrawSetupPoints = 64;
// A pen of one device pixel draws straight onto the pixels, without an outline to fill.
constexpr double kCosmeticPenWeight = 0.25;
constexpr double kMaxSegmentCover = 4;
// Combining clips steps through each rectangle or path element of both, far
// faster than drawing a point.
constexpr std::int64_t kClipItemsPerPoint = 32;
constexpr std::int64_t kMovedClipItemsPerPoint = 16;
// A draw under a clip of many rectangles is cut by them, a point's work per
// fifty or so, however little it draws.
constexpr std::int64_t kClipItemsPerDrawPoint = 64;
// Qt's dasher lays a dash in a few nanoseconds: a point's work per four.
constexpr double kDashesPerPoint = 4;
// A bitmap is decoded to at most this many times the target's pixels.
constexpr double kBitmapPixelsPerTargetPixel = 4;
constexpr double kMinBitmapPixels = 1 << 20;

double MillimetresPerUnit(int mode) {
    switch (mode) {
    case gdi::kMmLoMetric: return 0.1;
    case gdi::kMmHiMetric: return 0.01;
    case gdi::kMmLoEnglish: return 0.254;
    case gdi::kMmHiEnglish: return 0.0254;
    case gdi::kMmTwips: return 25.4 / 1440;
    default: return 0;
    }
}

double Ratio(double num, double den) { return den == 0 ? 1 : num / den; }

double Determinant(const QTransform& t) { return t.m11() * t.m22() - t.m12() * t.m21(); }

// Records can scale so far that the transform overflows; nothing is drawn then.
bool Drawable(const QTransform& t) {
    const double sum = t.m11() + t.m12() + t.m21() + t.m22() + t.dx() + t.dy();
    return std::isfinite(sum) && std::isfinite(Determinant(t)) && Determinant(t) != 0;
}

// The composition mode that a line raster operation (SetROP2) maps to.
QPainter::CompositionMode Rop2Mode(int rop2) {
    switch (rop2) {
    case 6: return QPainter::RasterOp_NotDestination;
    case 7: return QPainter::RasterOp_SourceXorDestination;
    case 9: return QPainter::RasterOp_SourceAndDestination;
    case 10: return QPainter::RasterOp_NotSourceXorDestination;
    case 15: return QPainter::RasterOp_SourceOrDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// The ternary raster operation code, and whether its result depends on the source.
int RopCode(std::uint32_t rop) { return static_cast<int>((rop >> 16) & 0xFF); }
bool UsesSource(int code) { return ((code & 0xCC) >> 2) != (code & 0x33); }

QPainter::CompositionMode SourceRopMode(int code) {
    switch (code) {
    case 0xEE: return QPainter::RasterOp_SourceOrDestination;
    case 0x88: return QPainter::RasterOp_SourceAndDestination;
    case 0x66: return QPainter::RasterOp_SourceXorDestination;
    case 0x44: return QPainter::RasterOp_SourceAndNotDestination;
    case 0x11: return QPainter::RasterOp_NotSourceAndNotDestination;
    case 0xBB: return QPainter::RasterOp_NotSourceOrDestination;
    case 0x99: return QPainter::RasterOp_NotSourceXorDestination;
    case 0x22: return QPainter::RasterOp_NotSourceAndDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

Qt::BrushStyle HatchStyle(std::uint32_t hatch) {
    switch (hatch) {
    case gdi::kHsHorizontal: return Qt::HorPattern;
    case gdi::kHsVertical: return Qt::VerPattern;
    case gdi::kHsFDiagonal: return Qt::BDiagPattern;  // GDI names the diagonals the other way round
    case gdi::kHsBDiagonal: return Qt::FDiagPattern;
    case gdi::kHsCross: return Qt::CrossPattern;
    default: return Qt::DiagCrossPattern;
    }
}

// Qt measures the ellipse angle counter-clockwise with y pointing down.
double EllipseAngle(const QRectF& box, QPointF p) {
    const QPointF c = box.center();
    return std::atan2(-(p.y() - c.y()) * box.width(), (p.x() - c.x()) * box.height()) * 180 / std::numbers::pi;
}

// The part of segment a-b inside `area` (Liang-Barsky), as the fractions
// [t0, t1] of the segment; false when no part is.
bool ClipSegment(QPointF a, QPointF b, const QRectF& area, double& t0, double& t1) {
    const QPointF d = b - a;
    t0 = 0;
    t1 = 1;
    const auto edge = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    return edge(-d.x(), a.x() - area.left()) && edge(d.x(), area.right() - a.x()) && edge(-d.y(), a.y() - area.top()) &&
           edge(d.y(), area.bottom() - a.y());
}

// The path with its straight segments cut to what lies inside `area` (target
// pixels): a pen walks every dash of a line, however far it reaches past the
// picture. Curves stay whole.
QPainterPath ClipLines(const QPainterPath& path, const QTransform& t, const QRectF& area) {
    if (area.contains(t.mapRect(path.controlPointRect()))) return path;
    QPainterPath out;
    out.setFillRule(path.fillRule());
    std::optional<QPointF> end;  // where `out` ends
    const auto from = [&](QPointF start) {
        if (end != start) out.moveTo(start);
    };
    QPointF last;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p(e.x, e.y);
        double t0 = 0, t1 = 1;
        if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1), to = path.elementAt(i + 2);
            from(last);
            out.cubicTo(p, QPointF(c2.x, c2.y), QPointF(to.x, to.y));
            last = QPointF(to.x, to.y);
            end = last;
            i += 2;
            continue;
        }
        if (e.isLineTo() && ClipSegment(t.map(last), t.map(p), area, t0, t1)) {
            const QPointF d = p - last;
            from(t0 == 0 ? last : last + d * t0);
            end = t1 == 1 ? p : last + d * t1;
            out.lineTo(*end);
        }
        last = p;
    }
    return out;
}

// How often a path's edges cross rows of pixels on the target, its curves taken by their control points.
double RowCrossings(const QPainterPath& path, const QTransform& t, double height) {
    double crossings = 0;
    QPointF last;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p = t.map(QPointF(e.x, e.y));
        if (!e.isMoveTo()) crossings += std::min(std::abs(p.y() - last.y()), height);
        last = p;
    }
    return crossings;
}

// The first `count` elements of a path.
QPainterPath Prefix(const QPainterPath& path, int count) {
    if (count >= path.elementCount()) return path;
    QPainterPath out;
    out.setFillRule(path.fillRule());
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            out.moveTo(e.x, e.y);
        } else if (e.isLineTo()) {
            out.lineTo(e.x, e.y);
        } else if (e.isCurveTo() && i + 2 < count) {
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            out.cubicTo(QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(end.x, end.y));
            i += 2;
        }
    }
    return out;
}

double Area(const QRectF& r) { return r.isValid() ? r.width() * r.height() : 0; }

// The dashes a stroke of this pen lays per pixel of its length; none for a
// solid one. The pattern counts in pen widths (a cosmetic pen's in pixels).
double DashesPerPixel(const QPen& pen, double scale) {
    if (pen.style() == Qt::SolidLine || pen.style() == Qt::NoPen) return 0;
    const QList<qreal> pattern = pen.dashPattern();
    double period = 0;
    for (const qreal d : pattern) period += d;
    const double width = pen.widthF() == 0 ? 1 : pen.widthF();
    const double unit = pen.isCosmetic() ? width : width * scale;
    return period > 0 && unit > 0 ? static_cast<double>(pattern.size()) / (period * unit) : 0;
}

}  // namespace

WorkBudget::WorkBudget(QSize target) {
    const double area = std::max(0.0, double(target.width()) * target.height());
    points_ = kBasePoints + static_cast<std::int64_t>(kPointsPerTargetPixel * area);
    pixels_ = kBasePixels + kPixelsPerTargetPixel * area;
}

bool WorkBudget::take(std::int64_t points, double pixels) {
    if (spent_) return false;
    points_ -= points;
    pixels_ -= std::isfinite(pixels) ? pixels : pixels_ + 1;
    spent_ = points_ < 0 || pixels_ < 0;
    return !spent_;
}

Dc::Dc(QPainter& painter, const QTransform& base, QSizeF pixelsPerMm, const std::stop_token& stop)
    : painter_(painter),
      budget_(QSize(painter.device()->width(), painter.device()->height())),
      base_(base),
      pixelsPerMm_(pixelsPerMm),
      stop_(stop) {}

QRect Dc::deviceRect() const { return QRect(0, 0, painter_.device()->width(), painter_.device()->height()); }

// Clips are kept this far around the target, so an offset clip moves in what lay beside it.
QRect Dc::clipLimit() const {
    const QRect device = deviceRect();
    return device.adjusted(-device.width(), -device.height(), device.width(), device.height());
}

double Dc::penPixels() const {
    if ((state_.pen.style & gdi::kPsStyleMask) == gdi::kPsNull) return 0;
    const double scale = std::sqrt(std::abs(Determinant(transform())));
    return std::max(1.0, qpen().widthF() * (qpen().isCosmetic() ? 1 : scale));
}

// A fill costs its area and a walk down each edge; a stroke its length times
// the pen's width, and a join per point. The budget pays element by element.
int Dc::affordable(const QPainterPath& path, bool fill) {
    const QTransform t = transform();
    const QRectF device(deviceRect());
    const double pen = fill ? 0 : penPixels();
    const double weight = fill ? 1 : qpen().isCosmetic() ? kCosmeticPenWeight : 1;
    const double dashes = fill ? 0 : DashesPerPixel(qpen(), std::sqrt(std::abs(Determinant(t))));
    // However wide the pen, a segment covers the target a few times at most (its dashes overlapping).
    const double segmentCap = std::min(kMaxSegmentCover * Area(device), kMaxDrawPixels);
    const double reach = 2 * std::hypot(device.width(), device.height()) + 2 * pen;
    if (fill && !budget_.take(0, kFillAreaWeight * Area(t.mapRect(path.controlPointRect()) & device))) return 0;
    QPointF last;
    double drawn = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF p = t.map(QPointF(e.x, e.y));
        double pixels = 0;
        double points = fill && e.isMoveTo() ? kFillFigurePoints : 1;
        if (!e.isMoveTo()) {
            const QPointF d = p - last;
            const double length = std::min(std::hypot(d.x(), d.y()), reach);
            pixels = fill ? kFillEdgeWeight * std::min(std::abs(d.y()), device.height())
                          : weight * std::min((length + pen) * pen, segmentCap);
            if (dashes > 0) points += dashes * length / kDashesPerPoint;
        }
        drawn += pixels;
        if (drawn > kMaxDrawPixels || !std::isfinite(points) ||
            !budget_.take(static_cast<std::int64_t>(points), pixels)) {
            ++cutDraws_;
            return e.type == QPainterPath::CurveToDataElement ? std::max(0, i - 2) : i;
        }
        last = p;
    }
    return path.elementCount();
}

bool Dc::affordArea(const QRectF& target, std::int64_t points) {
    return budget_.take(points, Area(target.normalized() & QRectF(deviceRect())));
}

QTransform Dc::pageTransform() const {
    const Mapping& m = state_.mapping;
    double sx = 1, sy = 1;
    if (const double mm = MillimetresPerUnit(m.mode); mm > 0) {
        sx = mm * pixelsPerMm_.width();
        sy = -mm * pixelsPerMm_.height();
    } else if (m.mode == gdi::kMmIsotropic || m.mode == gdi::kMmAnisotropic) {
        sx = Ratio(m.viewportExt.width(), m.windowExt.width());
        sy = Ratio(m.viewportExt.height(), m.windowExt.height());
        if (m.mode == gdi::kMmIsotropic) {
            const double s = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
    }
    return QTransform(sx, 0, 0, sy, m.viewportOrg.x() - m.windowOrg.x() * sx, m.viewportOrg.y() - m.windowOrg.y() * sy);
}

QTransform Dc::transform() const { return state_.world * pageTransform() * base_; }

void Dc::save() {
    if (saved_.size() < kMaxSavedStates) saved_.push_back(state_);
}

void Dc::restore(int which) {
    const auto depth = static_cast<std::int64_t>(saved_.size());
    const std::int64_t keep = which < 0 ? depth + which : std::int64_t{which} - 1;
    if (which == 0 || keep < 0 || keep >= depth) return;
    state_ = saved_[static_cast<std::size_t>(keep)];
    saved_.resize(static_cast<std::size_t>(keep));
}

// ---- lines and shapes ----

void Dc::moveTo(QPointF p) {
    state_.position = p;
    figureOpen_ = false;
}

void Dc::lineTo(QPointF p) { polylineTo(QPolygonF{p}); }

void Dc::polyline(const QPolygonF& points) {
    if (points.size() < 2) return;
    QPainterPath path;
    path.addPolygon(points);
    stroke(path);
}

void Dc::polylineTo(const QPolygonF& points) {
    if (points.isEmpty()) return;
    QPainterPath path(state_.position);
    for (QPointF p : points) path.lineTo(p);
    recording_ ? record(path, true) : paint(path, false, true);
    state_.position = points.back();
}

void Dc::polyBezier(const QPolygonF& points) {
    if (points.size() < 4) return;
    QPainterPath path(points[0]);
    for (qsizetype i = 1; i + 2 < points.size(); i += 3) path.cubicTo(points[i], points[i + 1], points[i + 2]);
    stroke(path);
}

void Dc::polyBezierTo(const QPolygonF& points) {
    if (points.size() < 3) return;
    QPainterPath path(state_.position);
    qsizetype i = 0;
    for (; i + 2 < points.size(); i += 3) path.cubicTo(points[i], points[i + 1], points[i + 2]);
    recording_ ? record(path, true) : paint(path, false, true);
    state_.position = points[i - 1];
}

void Dc::polyDraw(const QPolygonF& points, const std::vector<std::uint8_t>& types) {
    QPainterPath path(state_.position);
    const qsizetype n = std::min<qsizetype>(points.size(), static_cast<qsizetype>(types.size()));
    for (qsizetype i = 0; i < n; ++i) {
        const std::uint8_t kind = types[static_cast<std::size_t>(i)] & ~gdi::kPtCloseFigure;
        if (kind == gdi::kPtMoveTo) {
            path.moveTo(points[i]);
        } else if (kind == gdi::kPtBezierTo && i + 2 < n) {
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            i += 2;
        } else {
            path.lineTo(points[i]);
        }
        if (types[static_cast<std::size_t>(i)] & gdi::kPtCloseFigure) path.closeSubpath();
        state_.position = points[i];
    }
    recording_ ? record(path, true) : paint(path, false, true);
}

void Dc::arc(const QRectF& rawBox, QPointF start, QPointF end, ArcKind kind) {
    const QRectF box = rawBox.normalized();
    if (box.width() <= 0 || box.height() <= 0) return;
    const double a0 = EllipseAngle(box, start);
    double sweep = std::fmod(EllipseAngle(box, end) - a0 + 720, 360);
    // GDI turns counter-clockwise as seen on the device unless told otherwise.
    const bool positive = state_.clockwise == (Determinant(transform()) < 0);
    if (positive && sweep <= 0) sweep += 360;
    if (!positive) sweep = sweep <= 0 ? -360 : sweep - 360;
    QPainterPath path;
    if (kind == ArcKind::Pie) {
        path.moveTo(box.center());
        path.arcTo(box, a0, sweep);
    } else if (kind == ArcKind::ArcTo) {
        path.moveTo(state_.position);
        path.arcTo(box, a0, sweep);
    } else {
        path.arcMoveTo(box, a0);
        path.arcTo(box, a0, sweep);
    }
    if (kind == ArcKind::Chord || kind == ArcKind::Pie) {
        path.closeSubpath();
        shape(path);
        return;
    }
    if (kind == ArcKind::ArcTo) {
        recording_ ? record(path, true) : paint(path, false, true);
        state_.position = path.currentPosition();
        return;
    }
    stroke(path);
}

void Dc::angleArc(QPointF centre, double radius, double startDegrees, double sweepDegrees) {
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    const double sign = Determinant(transform()) < 0 ? -1 : 1;
    QPainterPath path(state_.position);
    path.arcTo(box, sign * startDegrees, sign * sweepDegrees);
    recording_ ? record(path, true) : paint(path, false, true);
    state_.position = path.currentPosition();
}

void Dc::shape(QPainterPath path) {
    path.setFillRule(state_.fillMode == gdi::kWinding ? Qt::WindingFill : Qt::OddEvenFill);
    if (recording_) {
        record(path, false);
        return;
    }
    paint(path, true, true);
}

namespace {

// Overlapping rectangles of a region add up, never cancel out.
QPainterPath RegionPath(const Rects& logical) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QRectF& r : logical) path.addRect(r.normalized());
    return path;
}

// The colour at a point of a triangle, by its barycentric weights; none outside it.
std::optional<QRgb> TriangleColour(QPointF p, const std::array<QPointF, 3>& v, const std::array<QColor, 3>& c) {
    const double area = (v[1].x() - v[0].x()) * (v[2].y() - v[0].y()) - (v[2].x() - v[0].x()) * (v[1].y() - v[0].y());
    if (area == 0) return std::nullopt;
    const auto weight = [&](int i) {
        const QPointF& a = v[static_cast<std::size_t>((i + 1) % 3)];
        const QPointF& b = v[static_cast<std::size_t>((i + 2) % 3)];
        return ((b.x() - a.x()) * (p.y() - a.y()) - (p.x() - a.x()) * (b.y() - a.y())) / area;
    };
    const double w0 = weight(0), w1 = weight(1), w2 = weight(2);
    if (w0 < 0 || w1 < 0 || w2 < 0) return std::nullopt;
    const auto mix = [&](int (QColor::*channel)() const) {
        return std::clamp(
            static_cast<int>(std::lround(w0 * (c[0].*channel)() + w1 * (c[1].*channel)() + w2 * (c[2].*channel)())), 0,
            255);
    };
    return qRgb(mix(&QColor::red), mix(&QColor::green), mix(&QColor::blue));
}

}  // namespace

void Dc::fillRegion(const Rects& logical, const BrushDef& brush) {
    if (recording_ || !beginDraw()) return;
    const QPainterPath path = RegionPath(logical);
    painter_.setTransform(transform());
    painter_.fillPath(Prefix(path, affordable(path, true)), qbrush(brush));
}

// What lies within `thickness` of the region's edges: the region less the
// part of it that stays inside when moved that far each way. Region data is
// in whole logical units, so this is worked out on rectangle sets, whose
// steps cost what their rectangles do (paths' grow far faster).
void Dc::frameRegion(const Rects& logical, const BrushDef& brush, QSizeF thickness) {
    if (recording_ || !budget_.take(8 * static_cast<std::int64_t>(logical.size()), 0) || !beginDraw()) return;
    constexpr int kFar = 1 << 29;  // logical units: farther edges are kept here, so that no side overflows
    const QRegion region = UnionOfRects(logical, QRect(-kFar, -kFar, 2 * kFar, 2 * kFar));
    const auto units = [](double v) { return static_cast<int>(std::lround(std::min(std::abs(v), double(kFar)))); };
    const int w = units(thickness.width()), h = units(thickness.height());
    QRegion inner = region;
    for (const QPoint shift : {QPoint(w, 0), QPoint(-w, 0), QPoint(0, h), QPoint(0, -h)})
        inner &= region.translated(shift);
    QPainterPath border;
    border.addRegion(region.subtracted(inner));
    painter_.setTransform(transform());
    painter_.fillPath(Prefix(border, affordable(border, true)), qbrush(brush));
}

void Dc::invertRegion(const Rects& logical) {
    if (recording_ || !Drawable(transform())) return;
    const QPainterPath path = RegionPath(logical);
    applyClip();
    painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter_.setTransform(transform());
    painter_.fillPath(Prefix(path, affordable(path, true)), Qt::black);
}

void Dc::gradientRect(const QRectF& logical, QColor from, QColor to, bool vertical) {
    if (recording_ || !Drawable(transform()) || !affordArea(transform().mapRect(logical), kGradientRectPoints)) return;
    const QRectF box = logical.normalized();
    QLinearGradient gradient(box.topLeft(), vertical ? box.bottomLeft() : box.topRight());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    applyClip();
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.setTransform(transform());
    painter_.fillRect(box, gradient);
}

// Shaded pixel by pixel on the target, where the triangle covers it.
void Dc::gradientTriangle(const std::array<QPointF, 3>& logical, const std::array<QColor, 3>& colours) {
    const QTransform t = transform();
    if (recording_ || !Drawable(t)) return;
    const std::array<QPointF, 3> v = {t.map(logical[0]), t.map(logical[1]), t.map(logical[2])};
    const QRect box = QPolygonF({v[0], v[1], v[2]}).boundingRect().toAlignedRect() & deviceRect();
    if (box.isEmpty() || !affordArea(box, 3)) return;
    QImage shade(box.size(), QImage::Format_ARGB32_Premultiplied);
    shade.fill(Qt::transparent);
    for (int y = 0; y < box.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shade.scanLine(y));
        for (int x = 0; x < box.width(); ++x)
            if (const auto c = TriangleColour(QPointF(box.x() + x + 0.5, box.y() + y + 0.5), v, colours)) line[x] = *c;
    }
    applyClip();
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.resetTransform();
    painter_.drawImage(box.topLeft(), shade);
}

// A tile is paid for when its brush is made, used or not, so a file making
// thousands of large patterns is stopped like any costly draw.
QImage Dc::patternTile(const std::optional<DibBits>& dib) {
    if (!dib) return {};
    const QSize tile = PatternTileSize(*dib);
    if (!budget_.take(1, double(tile.width()) * tile.height())) return {};
    return PatternTile(dib, stop_);
}

QImage Dc::patternTile(const std::optional<Bitmap16>& bitmap) {
    if (!bitmap || !budget_.take(1, double(bitmap->size.width()) * bitmap->size.height())) return {};
    return bitmap->tile();
}

void Dc::setPixel(QPointF p, QColor color) {
    if (recording_ || !Drawable(transform()) || !budget_.take(1, 1)) return;
    applyClip();
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.resetTransform();
    const QPointF at = transform().map(p);
    painter_.fillRect(QRectF(std::floor(at.x()), std::floor(at.y()), 1, 1), color);
}

// ---- paths ----

void Dc::record(const QPainterPath& path, bool extendFigure) {
    if (path_.elementCount() + path.elementCount() > kMaxPathElements || !budget_.take(path.elementCount(), 0)) return;
    if (extendFigure && figureOpen_ && path_.currentPosition() == path.elementAt(0)) {
        path_.connectPath(path);
    } else {
        path_.addPath(path);
    }
    figureOpen_ = extendFigure;
}

void Dc::beginPath() {
    path_ = QPainterPath();
    recording_ = true;
    figureOpen_ = false;
}

void Dc::abortPath() {
    path_ = QPainterPath();
    recording_ = false;
}

void Dc::closeFigure() {
    if (!recording_) return;
    path_.closeSubpath();
    figureOpen_ = false;
}

void Dc::fillPath() {
    path_.setFillRule(state_.fillMode == gdi::kWinding ? Qt::WindingFill : Qt::OddEvenFill);
    paint(path_, true, false);
    abortPath();
}

void Dc::strokePath() {
    paint(path_, false, true);
    abortPath();
}

void Dc::strokeAndFillPath() {
    path_.setFillRule(state_.fillMode == gdi::kWinding ? Qt::WindingFill : Qt::OddEvenFill);
    paint(path_, true, true);
    abortPath();
}

void Dc::selectClipPath(std::uint32_t mode) {
    path_.setFillRule(state_.fillMode == gdi::kWinding ? Qt::WindingFill : Qt::OddEvenFill);
    const QPainterPath target = transform().map(path_);
    const QRectF bounds = target.boundingRect();
    if (std::isfinite(bounds.x() + bounds.y() + bounds.width() + bounds.height()) && affordPathClip(target))
        combineClip(ClipArea::OfPath(target, clipLimit()), mode);
    abortPath();
}

// A path's clip costs, before it exists, the points its curves flatten into
// (hundreds for a long one) and a walk down every row its edges cross.
bool Dc::affordPathClip(const QPainterPath& target) {
    const double rows = clipLimit().height();
    double points = 0;
    double pixels = 0;
    QPointF last;
    for (int i = 0; i < target.elementCount(); ++i) {
        const QPainterPath::Element e = target.elementAt(i);
        const QPointF p(e.x, e.y);
        const bool curve = e.isCurveTo() || e.type == QPainterPath::CurveToDataElement;
        points += curve ? 1 + std::fmin(2 * std::hypot(p.x() - last.x(), p.y() - last.y()), kMaxCurveLegPoints) : 1;
        if (!e.isMoveTo()) pixels += kFillEdgeWeight * std::fmin(std::abs(p.y() - last.y()), rows);
        last = p;
    }
    return budget_.take(static_cast<std::int64_t>(points), pixels);
}

// ---- clipping ----

void Dc::setClip(std::optional<ClipArea> clip) {
    state_.clip = std::move(clip);
    state_.clipId = nextClipId_++;
}

// Each combination costs what both shapes hold, so a file that rebuilds a
// growing clip pays as it grows until the budget stops it.
void Dc::combineClip(const ClipArea& target, std::uint32_t mode) {
    const ClipArea all = ClipArea::OfRects({QRectF(deviceRect())}, clipLimit());
    ClipArea clip = state_.clip.value_or(all);
    if (!budget_.take((clip.complexity() + target.complexity()) / kClipItemsPerPoint, 0)) return;
    clip.combine(target, mode, clipLimit());
    setClip(std::move(clip));
}

// Rectangles stay rectangles on the target unless the mapping turns them.
// Joining them costs a point each, paid before, however few they make once
// snapped to the target's pixels: a WMF can select one region of thousands
// of rectangles again and again.
void Dc::combineLogicalRects(const Rects& logical, std::uint32_t mode) {
    const QTransform t = transform();
    if (!Drawable(t) || !budget_.take(static_cast<std::int64_t>(logical.size()), 0)) return;
    if (t.type() <= QTransform::TxScale) {
        Rects target;
        target.reserve(logical.size());
        for (const QRectF& r : logical) target.push_back(t.mapRect(r.normalized()));
        combineClip(ClipArea::OfRects(target, clipLimit()), mode);
        return;
    }
    QPainterPath path;
    for (const QRectF& r : logical) path.addRect(r.normalized());
    const QPainterPath target = t.map(path);
    if (affordPathClip(target)) combineClip(ClipArea::OfPath(target, clipLimit()), mode);
}

void Dc::intersectClip(const QRectF& logical) { combineLogicalRects({logical}, gdi::kRgnAnd); }

void Dc::excludeClip(const QRectF& logical) { combineLogicalRects({logical}, gdi::kRgnDiff); }

void Dc::combineDeviceClip(const std::optional<Rects>& device, std::uint32_t mode) {
    if (!device) {
        if (mode == gdi::kRgnCopy) setClip(std::nullopt);
        return;
    }
    if (!budget_.take(static_cast<std::int64_t>(device->size()), 0)) return;
    Rects target;
    target.reserve(device->size());
    for (const QRectF& r : *device) target.push_back(base_.mapRect(r));
    combineClip(ClipArea::OfRects(target, clipLimit()), mode);
}

void Dc::selectLogicalClip(const Rects& logical) { combineLogicalRects(logical, gdi::kRgnCopy); }

// Moving a clip copies each of its rectangles into a new region.
void Dc::offsetClip(QPointF logical) {
    if (!state_.clip || !budget_.take(state_.clip->complexity() / kMovedClipItemsPerPoint, 0)) return;
    const QTransform t = transform();
    const QPointF shift = t.map(logical) - t.map(QPointF());
    if (std::isfinite(shift.x() + shift.y())) setClip(state_.clip->translated(shift));
}

// Every draw applies the clip just before it paints: the draws are counted here.
void Dc::applyClip() {
    ++draws_;
    if (state_.clip) budget_.take(state_.clip->complexity() / kClipItemsPerDrawPoint, 0);
    if (appliedClipId_ == state_.clipId) return;
    painter_.resetTransform();
    if (state_.clip) {
        state_.clip->applyTo(painter_);
    } else {
        painter_.setClipping(false);
    }
    appliedClipId_ = state_.clipId;
}

// ---- painting ----

bool Dc::beginDraw() {
    if (state_.rop2 == 11 || !Drawable(transform())) return false;  // 11: R2_NOP
    if (!budget_.take(kDrawSetupPoints, 0)) return false;
    applyClip();
    painter_.setCompositionMode(Rop2Mode(state_.rop2));
    painter_.setBackgroundMode(state_.bkMode == gdi::kOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    painter_.setBackground(state_.bkColor);
    return true;
}

// A draw the budget pays for only in part is drawn that far.
void Dc::paint(const QPainterPath& path, bool fill, bool stroke) {
    if (path.isEmpty() || !beginDraw()) return;
    const QTransform t = transform();
    painter_.setTransform(t);
    if (fill && state_.brush.style != gdi::kBsNull) {
        const int paid = affordable(path, true);
        const QPainterPath shown = Prefix(path, paid);
        // Smoothing the edges of a fill whose edges cross the rows of pixels
        // very often costs more than linearly in the crossings; such a shape
        // is drawn with hard edges.
        const bool smooth = RowCrossings(shown, t, deviceRect().height()) <= kMaxSmoothCrossings;
        painter_.setRenderHint(QPainter::Antialiasing, smooth);
        painter_.fillPath(shown, qbrush(state_.brush));
        painter_.setRenderHint(QPainter::Antialiasing, true);
        if (paid < path.elementCount()) return;
    }
    if (stroke && (state_.pen.style & gdi::kPsStyleMask) != gdi::kPsNull) {
        const double margin = 2 * penPixels() + 2;  // miter joins reach twice the pen's width
        const QPainterPath visible =
            ClipLines(path, t, QRectF(deviceRect()).adjusted(-margin, -margin, margin, margin));
        if (!visible.isEmpty()) painter_.strokePath(Prefix(visible, affordable(visible, false)), qpen());
    }
}

QPen Dc::qpen() const {
    const PenDef& penDef = state_.pen;
    QPen pen(penDef.color);
    const double scale = std::sqrt(std::abs(Determinant(transform())));
    // Nothing is drawn thinner than one pixel of the target.
    const bool cosmetic = penDef.width * scale < 1;
    pen.setCosmetic(cosmetic);
    // A pen twice as wide as the target's diagonal covers it wherever it passes.
    const QRect device = deviceRect();
    const double maxPixels = 2 * std::hypot(device.width(), device.height()) + 1;
    pen.setWidthF(cosmetic ? 1 : std::min({penDef.width, maxPixels / scale, kMaxPenWidth}));
    switch (penDef.style & gdi::kPsEndCapMask) {
    case gdi::kPsEndCapSquare: pen.setCapStyle(Qt::SquareCap); break;
    case gdi::kPsEndCapFlat: pen.setCapStyle(Qt::FlatCap); break;
    default: pen.setCapStyle(Qt::RoundCap); break;
    }
    switch (penDef.style & gdi::kPsJoinMask) {
    case gdi::kPsJoinBevel: pen.setJoinStyle(Qt::BevelJoin); break;
    case gdi::kPsJoinMiter: pen.setJoinStyle(Qt::MiterJoin); break;
    default: pen.setJoinStyle(Qt::RoundJoin); break;
    }
    const std::uint32_t style = penDef.style & gdi::kPsStyleMask;
    if (style >= gdi::kPsDash && style <= gdi::kPsDashDotDot) {
        static constexpr Qt::PenStyle kStyles[] = {Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
        pen.setStyle(kStyles[style - gdi::kPsDash]);
        if (cosmetic) pen.setCapStyle(Qt::FlatCap);
    } else if (style == gdi::kPsAlternate) {
        pen.setDashPattern({1, 1});
        pen.setCapStyle(Qt::FlatCap);
    } else if (style == gdi::kPsUserStyle && !penDef.dashes.empty()) {
        const double unit = cosmetic ? 1 / scale : std::max(penDef.width, 1e-9);
        QList<qreal> pattern;
        for (double d : penDef.dashes) pattern.append(std::max(d / unit, 0.1));
        if (pattern.size() % 2) pattern.append(pattern.back());
        pen.setDashPattern(pattern);
    }
    return pen;
}

// A monochrome pattern takes the text and background colours of the moment,
// its tile coloured afresh (and paid for) at each draw.
QBrush Dc::qbrush(const BrushDef& brush) {
    switch (brush.style) {
    case gdi::kBsNull: return Qt::NoBrush;
    case gdi::kBsHatched: return QBrush(brush.color, HatchStyle(brush.hatch));
    case gdi::kBsPattern:
    case gdi::kBsDibPattern:
    case gdi::kBsDibPatternPt: {
        if (brush.pattern.isNull()) return QBrush(Qt::gray);
        if (brush.pattern.format() != QImage::Format_Mono) return QBrush(brush.pattern);
        if (!budget_.take(1, double(brush.pattern.width()) * brush.pattern.height())) return Qt::NoBrush;
        QImage tile = brush.pattern;
        tile.setColorTable({state_.textColor.rgb(), state_.bkColor.rgb()});
        return QBrush(tile);
    }
    default: return QBrush(brush.color);
    }
}

// ---- bitmaps ----

void Dc::fillRect(const QRectF& logical, const QBrush& brush, QPainter::CompositionMode mode) {
    if (!Drawable(transform()) || !affordArea(transform().mapRect(logical), 4)) return;
    applyClip();
    painter_.setCompositionMode(mode);
    painter_.setBackgroundMode(state_.bkMode == gdi::kOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    painter_.setBackground(state_.bkColor);
    painter_.setTransform(transform());
    painter_.fillRect(logical, brush);
}

void Dc::patBlt(const QRectF& dest, std::uint32_t rop) {
    if (recording_) return;
    switch (RopCode(rop)) {
    case 0x00: fillRect(dest, Qt::black, QPainter::CompositionMode_SourceOver); break;
    case 0xFF: fillRect(dest, Qt::white, QPainter::CompositionMode_SourceOver); break;
    case 0x55: fillRect(dest, Qt::black, QPainter::RasterOp_NotDestination); break;
    case 0x5A: fillRect(dest, qbrush(state_.brush), QPainter::RasterOp_SourceXorDestination); break;
    case 0xAA: break;
    default: fillRect(dest, qbrush(state_.brush), QPainter::CompositionMode_SourceOver); break;
    }
}

namespace {

// The size to decode a bitmap at: no finer than twice the pixels its source
// covers on the target, and within a multiple of the target's own pixels.
QSize DecodeSize(QSize full, const QRectF& source, const QRectF& shown, double maxPixels) {
    const auto side = [](int whole, double sourceSide, double shownSide) {
        const double scale = std::min(1.0, 2 * std::abs(shownSide) / std::abs(sourceSide));
        return std::clamp(static_cast<int>(std::ceil(whole * scale)), 1, whole);
    };
    QSize size(side(full.width(), source.width(), shown.width()), side(full.height(), source.height(), shown.height()));
    const double pixels = double(size.width()) * size.height();
    if (pixels > maxPixels) {
        const double shrink = std::sqrt(maxPixels / pixels);
        size = QSize(std::max(1, static_cast<int>(size.width() * shrink)),
                     std::max(1, static_cast<int>(size.height() * shrink)));
    }
    return size;
}

}  // namespace

void Dc::blit(const QRectF& dest, const std::optional<DibBits>& bitmap, const QRectF& source, std::uint32_t rop,
              double opacity) {
    const int code = RopCode(rop);
    if (!bitmap || !UsesSource(code)) {
        patBlt(dest, rop);
        return;
    }
    if (recording_ || source.width() == 0 || source.height() == 0 || !Drawable(transform())) return;
    const QTransform place(dest.width() / source.width(), 0, 0, dest.height() / source.height(), dest.x(), dest.y());
    const QTransform toTarget = place * transform();
    const QRectF shown = toTarget.mapRect(QRectF(QPointF(), source.size()));
    const QSize full = bitmap->size();
    const double maxPixels = std::max(kMinBitmapPixels, kBitmapPixelsPerTargetPixel * Area(QRectF(deviceRect())));
    const QSize size = DecodeSize(full, source, shown, maxPixels);
    if (!budget_.take(4, Area(shown & QRectF(deviceRect())) + double(size.width()) * size.height())) return;
    QImage picture = bitmap->decode(size, stop_);
    if (picture.isNull()) return;
    applyClip();
    if (code == 0x33) picture.invertPixels();  // NOTSRCCOPY
    const double fx = double(size.width()) / full.width(), fy = double(size.height()) / full.height();
    painter_.setCompositionMode(SourceRopMode(code));
    painter_.setTransform(toTarget);
    painter_.setOpacity(opacity);
    painter_.drawImage(QRectF(QPointF(), source.size()), picture,
                       QRectF(source.x() * fx, source.y() * fy, source.width() * fx, source.height() * fy));
    painter_.setOpacity(1);
}

}  // namespace metafile
