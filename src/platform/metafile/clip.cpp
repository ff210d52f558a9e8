/*
 * Turns rectangles and paths into whole-pixel regions and combines them by region mode. Rectangles
 * are snapped to the pixel grid and joined; a path is flattened to one polygon, cut to the limit
 * and only then made a region. Coordinates are bounded before they become integers, and combine
 * cuts its result to the limit again.
 */
#include "platform/metafile/clip.h"

#include "platform/metafile/gdi_constants.h"

#include <algorithm>
#include <cmath>

namespace metafile {
namespace {

// Edges snap to whole pixels as a device's clip does; edges far outside stay outside.
QRect Snapped(const QRectF& r, const QRect& limit) {
    const QRectF n = r.normalized();
    // One infinite or NaN edge makes the sum non-finite, so a single test catches it before the
    // rounding below.
    if (!std::isfinite(n.left() + n.right() + n.top() + n.bottom())) return {};
    const auto edge = [](double v, int low, int high) {
        // The clamp leaves one unit beyond the limit on both sides. For a limit of 0 to 99, a
        // rectangle from 200 to 300 gets both edges at 100 and drops out as empty.
        return static_cast<int>(std::lround(std::clamp(v, double(low) - 1, double(high) + 1)));
    };
    const int left = edge(n.left(), limit.left(), limit.right());
    const int right = edge(n.right(), limit.left(), limit.right());
    const int top = edge(n.top(), limit.top(), limit.bottom());
    const int bottom = edge(n.bottom(), limit.top(), limit.bottom());
    if (right <= left || bottom <= top) return {};
    // QRect's corners are inclusive: edges 2 and 5 cover pixels 2 to 4.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The union of many rectangles, joined pairwise so each step works on regions of like size.
QRegion Union(std::vector<QRegion> parts) {
    if (parts.empty()) return {};
    while (parts.size() > 1) {
        std::vector<QRegion> next;
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) next.push_back(parts[i].united(parts[i + 1]));
        // An odd part moves on unjoined, so five parts become three, then two, then one.
        if (parts.size() % 2) next.push_back(parts.back());
        parts = std::move(next);
    }
    return parts.front();
}

// The polygon cut to a rectangle (Sutherland-Hodgman), so that filling it
// walks no rows far outside the target.
QPolygonF Cut(const QPolygonF& polygon, const QRectF& area) {
    QPolygonF out = polygon;
    const auto cutBy = [&out](auto inside, auto cross) {
        QPolygonF kept;
        for (qsizetype i = 0; i < out.size(); ++i) {
            const QPointF a = out[i], b = out[(i + 1) % out.size()];
            if (inside(a)) kept.append(a);
            // A crossing is computed only when the ends lie on different sides, so they differ
            // along that axis and the division in `cross` is never by zero.
            if (inside(a) != inside(b)) kept.append(cross(a, b));
        }
        out = kept;
    };
    const auto atX = [](double x) {
        return
            [x](QPointF a, QPointF b) { return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x())); };
    };
    const auto atY = [](double y) {
        return
            [y](QPointF a, QPointF b) { return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y); };
    };
    cutBy([&](QPointF p) { return p.x() >= area.left(); }, atX(area.left()));
    cutBy([&](QPointF p) { return p.x() <= area.right(); }, atX(area.right()));
    cutBy([&](QPointF p) { return p.y() >= area.top(); }, atY(area.top()));
    cutBy([&](QPointF p) { return p.y() <= area.bottom(); }, atY(area.bottom()));
    return out;
}

QRegion Combined(const QRegion& current, const QRegion& other, std::uint32_t mode) {
    switch (mode) {
    case gdi::kRgnAnd: return current.intersected(other);
    case gdi::kRgnOr: return current.united(other);
    case gdi::kRgnXor: return current.xored(other);
    case gdi::kRgnDiff: return current.subtracted(other);
    case gdi::kRgnCopy: return other;
    // An unknown mode leaves the current region as it was.
    default: return current;
    }
}

}  // namespace

QRegion UnionOfRects(const Rects& rects, const QRect& limit) {
    std::vector<QRegion> parts;
    parts.reserve(rects.size());
    for (const QRectF& r : rects)
        if (const QRect snapped = Snapped(r, limit); !snapped.isEmpty()) parts.emplace_back(snapped);
    return Union(std::move(parts));
}

ClipArea ClipArea::OfRects(const Rects& target, const QRect& limit) { return ClipArea(UnionOfRects(target, limit)); }

ClipArea ClipArea::OfPath(const QPainterPath& target, const QRect& limit) {
    // QRectF's right edge is left plus width, so a limit of 0 to 99 cuts at 100 and keeps its last
    // column.
    const QPolygonF polygon = Cut(target.toFillPolygon(), QRectF(limit));
    if (polygon.size() < 3) return ClipArea(QRegion());
    return ClipArea(QRegion(polygon.toPolygon(), target.fillRule()));
}

void ClipArea::combine(const ClipArea& other, std::uint32_t mode, const QRect& limit) {
    // The limit is applied last, so that or, xor and copy cannot bring in anything outside it.
    region_ = Combined(region_, other.region_, mode).intersected(limit);
}

ClipArea ClipArea::translated(QPointF shift) const {
    // The clamp keeps the rounded shift within int, but lets NaN through, so callers must pass a
    // finite shift, as Dc::offsetClip does.
    const auto whole = [](double v) { return static_cast<int>(std::lround(std::clamp(v, -1e7, 1e7))); };
    return ClipArea(region_.translated(whole(shift.x()), whole(shift.y())));
}

}  // namespace metafile
