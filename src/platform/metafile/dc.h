#pragma once

#include "platform/metafile/bitmaps.h"
#include "platform/metafile/clip.h"
#include "platform/metafile/gdi_constants.h"
#include "platform/metafile/gdi_objects.h"

#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <array>
#include <optional>
#include <set>
#include <stop_token>
#include <tuple>
#include <vector>

namespace metafile {

struct Mapping {
    int mode = gdi::kMmText;
    QPointF windowOrg;
    QPointF viewportOrg;
    QSizeF windowExt{1, 1};
    QSizeF viewportExt{1, 1};
};

// Everything SaveDC keeps and RestoreDC brings back.
struct DcState {
    Mapping mapping;
    QTransform world;
    PenDef pen;
    BrushDef brush;
    FontDef font;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    int bkMode = gdi::kOpaque;
    int fillMode = gdi::kAlternate;
    int rop2 = 13;  // R2_COPYPEN
    std::uint32_t textAlign = 0;
    bool clockwise = false;
    QPointF position;
    std::optional<ClipArea> clip;  // none while unclipped
    std::uint64_t clipId = 0;
};

struct TextRun {
    QPointF reference;
    QString text;
    std::vector<QPointF> advances;  // per character, logical units; empty to use the font's
    std::uint32_t options = 0;
    std::optional<QRectF> rect;
};

enum class ArcKind { Arc, ArcTo, Chord, Pie };

// What playing one picture may cost, from the size it is drawn at: points
// handed to the painter (and clip rectangles combined), and pixels its draws
// may cover. Once it is spent the players stop; what was drawn stays.
class WorkBudget {
public:
    explicit WorkBudget(QSize target);
    // Takes a draw's cost; false, and the budget spent, when it does not cover it.
    bool take(std::int64_t points, double pixels);
    bool spent() const { return spent_; }

private:
    std::int64_t points_;
    double pixels_;
    bool spent_ = false;
};

// No record hands more points than this to the painter (nor reads them).
inline constexpr std::size_t kMaxRecordPoints = std::size_t{1} << 20;

// The drawing state shared by the WMF and EMF players: maps logical units
// through the world transform, the mapping mode and `base` onto the target
// image, records paths, keeps the clip and draws with QPainter.
class Dc {
public:
    // `base` maps device units onto the target image; the metric mapping modes
    // measure device units with `pixelsPerMm`. The bitmaps drawn are decoded
    // under the render's `stop`.
    Dc(QPainter& painter, const QTransform& base, QSizeF pixelsPerMm, const std::stop_token& stop);

    DcState& state() { return state_; }
    const DcState& state() const { return state_; }
    QTransform transform() const;  // logical units to target pixels

    void save();
    void restore(int which);  // negative: that many levels back; positive: that saved level

    void moveTo(QPointF p);
    void lineTo(QPointF p);
    void polyline(const QPolygonF& points);
    void polylineTo(const QPolygonF& points);
    void polyBezier(const QPolygonF& points);
    void polyBezierTo(const QPolygonF& points);
    void polyDraw(const QPolygonF& points, const std::vector<std::uint8_t>& types);
    void arc(const QRectF& box, QPointF start, QPointF end, ArcKind kind);
    void angleArc(QPointF centre, double radius, double startDegrees, double sweepDegrees);
    // A closed shape, filled with the brush and outlined with the pen.
    void shape(QPainterPath path);
    void fillRegion(const Rects& logical, const BrushDef& brush);
    // The region's border, `thickness` (logical units) wide inside its edges.
    void frameRegion(const Rects& logical, const BrushDef& brush, QSizeF thickness);
    void invertRegion(const Rects& logical);
    // A rectangle shaded from `from` at its left (or top) edge to `to` at its right (or bottom).
    void gradientRect(const QRectF& logical, QColor from, QColor to, bool vertical);
    // A triangle shaded between the colours of its corners.
    void gradientTriangle(const std::array<QPointF, 3>& logical, const std::array<QColor, 3>& colours);
    void setPixel(QPointF p, QColor color);

    void beginPath();
    void endPath() { recording_ = false; }
    void abortPath();
    void closeFigure();
    void fillPath();
    void strokePath();
    void strokeAndFillPath();
    void selectClipPath(std::uint32_t mode);

    void intersectClip(const QRectF& logical);
    void excludeClip(const QRectF& logical);
    // Combines a region given in device units; none with kRgnCopy removes the clip.
    void combineDeviceClip(const std::optional<Rects>& device, std::uint32_t mode);
    void selectLogicalClip(const Rects& logical);
    void offsetClip(QPointF logical);

    // `source` is in the bitmap's pixels, top row first; no bitmap paints the brush.
    void blit(const QRectF& dest, const std::optional<DibBits>& bitmap, const QRectF& source, std::uint32_t rop,
              double opacity = 1);
    void patBlt(const QRectF& dest, std::uint32_t rop);

    void text(const TextRun& run);

    // A pattern brush's tile, decoded as the brush is made; null once the
    // budget does not cover its pixels.
    QImage patternTile(const std::optional<DibBits>& dib);
    QImage patternTile(const std::optional<Bitmap16>& bitmap);

    // Whether the work budget is spent: nothing more is drawn.
    bool spent() const { return budget_.spent(); }
    std::int64_t draws() const { return draws_; }
    // Draws the budget cut short: no one draw takes more than a part of it.
    std::int64_t cutDraws() const { return cutDraws_; }
    const std::stop_token& stop() const { return stop_; }

private:
    QTransform pageTransform() const;
    void combineClip(const ClipArea& target, std::uint32_t mode);
    void combineLogicalRects(const Rects& logical, std::uint32_t mode);
    void setClip(std::optional<ClipArea> clip);
    QRect deviceRect() const;
    QRect clipLimit() const;
    // How many of a path's elements (logical units) the budget pays for, filled or stroked.
    int affordable(const QPainterPath& path, bool fill);
    bool affordArea(const QRectF& target, std::int64_t points);
    double penPixels() const;
    void applyClip();
    bool beginDraw();  // false when the raster operation draws nothing
    void paint(const QPainterPath& path, bool fill, bool stroke);
    void stroke(const QPainterPath& path) { recording_ ? record(path, false) : paint(path, false, true); }
    void record(const QPainterPath& path, bool extendFigure);
    void fillRect(const QRectF& logical, const QBrush& brush, QPainter::CompositionMode mode);
    QPen qpen() const;
    QBrush qbrush(const BrushDef& brush);
    std::int64_t fontMatchPoints(const FontDef& font);
    bool affordPathClip(const QPainterPath& target);

    QPainter& painter_;
    WorkBudget budget_;
    QTransform base_;
    QSizeF pixelsPerMm_;
    std::stop_token stop_;
    DcState state_;
    std::vector<DcState> saved_;
    QPainterPath path_;  // logical units
    bool recording_ = false;
    bool figureOpen_ = false;
    std::uint64_t nextClipId_ = 1;
    std::uint64_t appliedClipId_ = 0;
    std::int64_t draws_ = 0;
    std::int64_t cutDraws_ = 0;
    std::set<QString> facesMatched_;
    std::set<std::tuple<QString, int, bool>> stylesLoaded_;  // face, weight class, italic
};

}  // namespace metafile
