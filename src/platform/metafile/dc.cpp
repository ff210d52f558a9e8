#include "platform/metafile/dc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace metafile {
namespace {

constexpr std::size_t kMaxSavedStates = 1024;
constexpr int kMaxPathElements = 1 << 22;
constexpr double kMaxPenPixels = 1e5;  // wider pens are drawn this wide
constexpr double kMaxPenWidth = 32767;  // QPen's own limit, in logical units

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

}  // namespace

Dc::Dc(QPainter& painter, const QTransform& base, QSizeF pixelsPerMm)
    : painter_(painter), base_(base), pixelsPerMm_(pixelsPerMm) {}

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
    return QTransform(sx, 0, 0, sy, m.viewportOrg.x() - m.windowOrg.x() * sx,
                      m.viewportOrg.y() - m.windowOrg.y() * sy);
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

void Dc::fillRegion(const QPainterPath& logical, const BrushSpec& brush) {
    if (recording_ || !beginDraw()) return;
    painter_.setTransform(transform());
    painter_.fillPath(logical, qbrush(brush));
}

void Dc::setPixel(QPointF p, QColor color) {
    if (recording_ || !Drawable(transform())) return;
    applyClip();
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.resetTransform();
    const QPointF at = transform().map(p);
    painter_.fillRect(QRectF(std::floor(at.x()), std::floor(at.y()), 1, 1), color);
}

// ---- paths ----

void Dc::record(const QPainterPath& path, bool extendFigure) {
    if (path_.elementCount() + path.elementCount() > kMaxPathElements) return;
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
    combineClip(transform().map(path_), mode);
    abortPath();
}

// ---- clipping ----

void Dc::setClip(std::optional<QPainterPath> clip) {
    state_.clip = std::move(clip);
    state_.clipId = nextClipId_++;
}

void Dc::combineClip(const QPainterPath& target, std::uint32_t mode) {
    const QRectF bounds = target.boundingRect();
    if (!std::isfinite(bounds.x() + bounds.y() + bounds.width() + bounds.height())) return;
    QPainterPath all;
    all.addRect(QRectF(0, 0, painter_.device()->width(), painter_.device()->height()));
    const QPainterPath current = state_.clip.value_or(all);
    switch (mode) {
    case gdi::kRgnAnd: setClip(current.intersected(target)); break;
    case gdi::kRgnOr: setClip(current.united(target)); break;
    case gdi::kRgnXor: setClip(current.united(target).subtracted(current.intersected(target))); break;
    case gdi::kRgnDiff: setClip(current.subtracted(target)); break;
    case gdi::kRgnCopy: setClip(target); break;
    default: break;
    }
}

void Dc::intersectClip(const QRectF& logical) {
    QPainterPath path;
    path.addRect(logical.normalized());
    combineClip(transform().map(path), gdi::kRgnAnd);
}

void Dc::excludeClip(const QRectF& logical) {
    QPainterPath path;
    path.addRect(logical.normalized());
    combineClip(transform().map(path), gdi::kRgnDiff);
}

void Dc::combineDeviceClip(const std::optional<QPainterPath>& device, std::uint32_t mode) {
    if (!device) {
        if (mode == gdi::kRgnCopy) setClip(std::nullopt);
        return;
    }
    combineClip(base_.map(*device), mode);
}

void Dc::selectLogicalClip(const QPainterPath& logical) { combineClip(transform().map(logical), gdi::kRgnCopy); }

void Dc::offsetClip(QPointF logical) {
    if (!state_.clip) return;
    const QTransform t = transform();
    const QPointF shift = t.map(logical) - t.map(QPointF());
    setClip(state_.clip->translated(shift));
}

void Dc::applyClip() {
    if (appliedClipId_ == state_.clipId) return;
    painter_.resetTransform();
    if (state_.clip) {
        painter_.setClipPath(*state_.clip);
    } else {
        painter_.setClipping(false);
    }
    appliedClipId_ = state_.clipId;
}

// ---- painting ----

bool Dc::beginDraw() {
    if (state_.rop2 == 11 || !Drawable(transform())) return false;  // 11: R2_NOP
    applyClip();
    painter_.setCompositionMode(Rop2Mode(state_.rop2));
    painter_.setBackgroundMode(state_.bkMode == gdi::kOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    painter_.setBackground(state_.bkColor);
    return true;
}

void Dc::paint(const QPainterPath& path, bool fill, bool stroke) {
    if (path.isEmpty() || !beginDraw()) return;
    painter_.setTransform(transform());
    if (fill && state_.brush.style != gdi::kBsNull) painter_.fillPath(path, qbrush(state_.brush));
    if (stroke && (state_.pen.style & gdi::kPsStyleMask) != gdi::kPsNull) painter_.strokePath(path, qpen());
}

QPen Dc::qpen() const {
    const PenSpec& penSpec = state_.pen;
    QPen pen(penSpec.color);
    const double scale = std::sqrt(std::abs(Determinant(transform())));
    // Nothing is drawn thinner than one pixel of the target.
    const bool cosmetic = penSpec.width * scale < 1;
    pen.setCosmetic(cosmetic);
    pen.setWidthF(cosmetic ? 1 : std::min({penSpec.width, kMaxPenPixels / scale, kMaxPenWidth}));
    switch (penSpec.style & gdi::kPsEndCapMask) {
    case gdi::kPsEndCapSquare: pen.setCapStyle(Qt::SquareCap); break;
    case gdi::kPsEndCapFlat: pen.setCapStyle(Qt::FlatCap); break;
    default: pen.setCapStyle(Qt::RoundCap); break;
    }
    switch (penSpec.style & gdi::kPsJoinMask) {
    case gdi::kPsJoinBevel: pen.setJoinStyle(Qt::BevelJoin); break;
    case gdi::kPsJoinMiter: pen.setJoinStyle(Qt::MiterJoin); break;
    default: pen.setJoinStyle(Qt::RoundJoin); break;
    }
    const std::uint32_t style = penSpec.style & gdi::kPsStyleMask;
    if (style >= gdi::kPsDash && style <= gdi::kPsDashDotDot) {
        static constexpr Qt::PenStyle kStyles[] = {Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
        pen.setStyle(kStyles[style - gdi::kPsDash]);
        if (cosmetic) pen.setCapStyle(Qt::FlatCap);
    } else if (style == gdi::kPsAlternate) {
        pen.setDashPattern({1, 1});
        pen.setCapStyle(Qt::FlatCap);
    } else if (style == gdi::kPsUserStyle && !penSpec.dashes.empty()) {
        const double unit = cosmetic ? 1 / scale : std::max(penSpec.width, 1e-9);
        QList<qreal> pattern;
        for (double d : penSpec.dashes) pattern.append(std::max(d / unit, 0.1));
        if (pattern.size() % 2) pattern.append(pattern.back());
        pen.setDashPattern(pattern);
    }
    return pen;
}

QBrush Dc::qbrush(const BrushSpec& brush) const {
    switch (brush.style) {
    case gdi::kBsNull: return Qt::NoBrush;
    case gdi::kBsHatched: return QBrush(brush.color, HatchStyle(brush.hatch));
    case gdi::kBsPattern:
    case gdi::kBsDibPattern:
    case gdi::kBsDibPatternPt: return brush.pattern.isNull() ? QBrush(Qt::gray) : QBrush(brush.pattern);
    default: return QBrush(brush.color);
    }
}

// ---- bitmaps ----

void Dc::fillRect(const QRectF& logical, const QBrush& brush, QPainter::CompositionMode mode) {
    if (!Drawable(transform())) return;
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

void Dc::blit(const QRectF& dest, const QImage& image, const QRectF& source, std::uint32_t rop, double opacity) {
    const int code = RopCode(rop);
    if (image.isNull() || !UsesSource(code)) {
        patBlt(dest, rop);
        return;
    }
    if (recording_ || source.width() == 0 || source.height() == 0 || !Drawable(transform())) return;
    applyClip();
    QImage picture = image;
    if (code == 0x33) picture.invertPixels();  // NOTSRCCOPY
    painter_.setCompositionMode(SourceRopMode(code));
    const QTransform place(dest.width() / source.width(), 0, 0, dest.height() / source.height(), dest.x(), dest.y());
    painter_.setTransform(place * transform());
    painter_.setOpacity(opacity);
    painter_.drawImage(QRectF(QPointF(), source.size()), picture, source);
    painter_.setOpacity(1);
}

}  // namespace metafile
