#include "platform/metafile/clip.h"

#include "platform/metafile/gdi_constants.h"

#include <algorithm>
#include <cmath>

namespace metafile {
namespace {

// Edges snap to whole pixels as a device's clip does; edges far outside stay outside.
QRect Snapped(const QRectF& r, const QRect& limit) {
    const auto edge = [](double v, int low, int high) {
        return static_cast<int>(std::lround(std::clamp(v, double(low) - 1, double(high) + 1)));
    };
    const QRectF n = r.normalized();
    if (!std::isfinite(n.left() + n.right() + n.top() + n.bottom())) return {};
    const int left = edge(n.left(), limit.left(), limit.right());
    const int right = edge(n.right(), limit.left(), limit.right());
    const int top = edge(n.top(), limit.top(), limit.bottom());
    const int bottom = edge(n.bottom(), limit.top(), limit.bottom());
    if (right <= left || bottom <= top) return {};
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The union of many rectangles, joined pairwise so each step works on regions of like size.
QRegion Union(std::vector<QRegion> parts) {
    if (parts.empty()) return {};
    while (parts.size() > 1) {
        std::vector<QRegion> next;
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) next.push_back(parts[i].united(parts[i + 1]));
        if (parts.size() % 2) next.push_back(parts.back());
        parts = std::move(next);
    }
    return parts.front();
}

template <typename Area>
Area Combined(const Area& current, const Area& other, std::uint32_t mode) {
    switch (mode) {
    case gdi::kRgnAnd: return current.intersected(other);
    case gdi::kRgnOr: return current.united(other);
    case gdi::kRgnXor: return current.united(other).subtracted(current.intersected(other));
    case gdi::kRgnDiff: return current.subtracted(other);
    case gdi::kRgnCopy: return other;
    default: return current;
    }
}

}  // namespace

ClipArea ClipArea::OfRects(const Rects& target, const QRect& limit) {
    std::vector<QRegion> parts;
    parts.reserve(target.size());
    for (const QRectF& r : target)
        if (const QRect snapped = Snapped(r, limit); !snapped.isEmpty()) parts.emplace_back(snapped);
    return ClipArea(Union(std::move(parts)));
}

ClipArea ClipArea::OfPath(const QPainterPath& target) { return ClipArea(target); }

QPainterPath ClipArea::path() const {
    if (const auto* path = std::get_if<QPainterPath>(&area_)) return *path;
    QPainterPath out;
    out.addRegion(std::get<QRegion>(area_));
    return out;
}

void ClipArea::combine(const ClipArea& other, std::uint32_t mode, const QRect& limit) {
    const auto* mine = std::get_if<QRegion>(&area_);
    const auto* theirs = std::get_if<QRegion>(&other.area_);
    if (mine && theirs) {
        area_ = Combined(*mine, *theirs, mode).intersected(limit);
        return;
    }
    area_ = Combined(path(), other.path(), mode);
}

ClipArea ClipArea::translated(QPointF shift) const {
    if (const auto* region = std::get_if<QRegion>(&area_))
        return ClipArea(region->translated(static_cast<int>(std::lround(std::clamp(shift.x(), -1e7, 1e7))),
                                           static_cast<int>(std::lround(std::clamp(shift.y(), -1e7, 1e7)))));
    return ClipArea(std::get<QPainterPath>(area_).translated(shift));
}

void ClipArea::applyTo(QPainter& painter) const {
    if (const auto* region = std::get_if<QRegion>(&area_)) {
        painter.setClipRegion(*region);
    } else {
        painter.setClipPath(std::get<QPainterPath>(area_));
    }
}

std::int64_t ClipArea::complexity() const {
    if (const auto* region = std::get_if<QRegion>(&area_)) return region->rectCount();
    return std::get<QPainterPath>(area_).elementCount();
}

QRectF ClipArea::bounds() const {
    if (const auto* region = std::get_if<QRegion>(&area_)) return region->boundingRect();
    return std::get<QPainterPath>(area_).boundingRect();
}

}  // namespace metafile
