#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QRegion>

#include <cstdint>
#include <vector>

namespace metafile {

using Rects = std::vector<QRectF>;

// The union of the rectangles with their edges snapped to whole units, as a
// region of those units; nothing outside `limit` is kept.
QRegion UnionOfRects(const Rects& rects, const QRect& limit);

// A clip in target pixels, kept as a set of whole-pixel rectangles as a
// device's clip region is: combining thousands of clips stays cheap, where
// paths grow with every step. Nothing outside `limit`, the part of the
// target that can matter, is kept.
class ClipArea {
public:
    static ClipArea OfRects(const Rects& target, const QRect& limit);
    // The pixels a path covers, by its fill rule.
    static ClipArea OfPath(const QPainterPath& target, const QRect& limit);

    // Combines `other` into this one by a region mode (and, or, xor, diff, copy).
    void combine(const ClipArea& other, std::uint32_t mode, const QRect& limit);
    ClipArea translated(QPointF shift) const;
    void applyTo(QPainter& painter) const { painter.setClipRegion(region_); }
    // What the clip costs each use: its rectangles.
    std::int64_t complexity() const { return region_.rectCount(); }

private:
    explicit ClipArea(QRegion region) : region_(std::move(region)) {}

    QRegion region_;
};

}  // namespace metafile
