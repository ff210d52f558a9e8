#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QRegion>

#include <cstdint>
#include <variant>
#include <vector>

namespace metafile {

using Rects = std::vector<QRectF>;

// A clip in target pixels. While every shape combined into it is a set of
// rectangles on the target it stays one, snapped to whole pixels as the
// device clips: combining thousands of them stays cheap, where a path grows
// with every step. Any other shape turns it into a path.
class ClipArea {
public:
    // `limit` is the part of the target that can matter; nothing outside it is kept.
    static ClipArea OfRects(const Rects& target, const QRect& limit);
    static ClipArea OfPath(const QPainterPath& target);

    // Combines `other` into this one by a region mode (and, or, xor, diff, copy).
    void combine(const ClipArea& other, std::uint32_t mode, const QRect& limit);
    ClipArea translated(QPointF shift) const;
    void applyTo(QPainter& painter) const;
    // What the clip costs each use: its rectangles or path elements.
    std::int64_t complexity() const;
    QRectF bounds() const;

private:
    explicit ClipArea(std::variant<QRegion, QPainterPath> area) : area_(std::move(area)) {}
    QPainterPath path() const;

    std::variant<QRegion, QPainterPath> area_;
};

}  // namespace metafile
