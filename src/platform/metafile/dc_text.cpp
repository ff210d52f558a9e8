#include "platform/metafile/dc.h"

#include <QFontMetricsF>

#include <cmath>
#include <numbers>

namespace metafile {
namespace {

constexpr double kDefaultHeight = 12;     // logical units, for a font asking for height 0
constexpr double kMaxTextPixels = 20000;  // larger text is not drawn, nor text over twice the picture's side
constexpr double kMinTextPixels = 0.25;
constexpr std::int64_t kPointsPerGlyph = 32;  // a glyph's outline, as work
// Finding the font for a face and style not asked for before takes the font
// database some 100 microseconds, as long as a few thousand points take.
constexpr std::int64_t kPointsPerFontMatch = 4096;

double Area(const QRect& r) { return double(r.width()) * r.height(); }

// Beyond this a single glyph covers the whole picture, and Qt may cache it as
// an image of its own size.
double MaxTextPixels(const QPaintDevice* device) {
    return std::min(kMaxTextPixels, 2.0 * std::max(device->width(), device->height()));
}

QPointF Normalized(QPointF v) {
    const double length = std::hypot(v.x(), v.y());
    return length > 0 ? v / length : QPointF();
}

// A font of this face and style whose em square is `em` pixels on a 72-dpi device.
QFont MakeFont(const FontDef& design, double em) {
    QFont font;
    if (!design.face.isEmpty()) font.setFamily(design.face);
    font.setWeight(static_cast<QFont::Weight>(std::clamp(design.weight == 0 ? 400 : design.weight, 1, 1000)));
    font.setItalic(design.italic);
    font.setUnderline(design.underline);
    font.setStrikeOut(design.strikeOut);
    font.setPointSizeF(em);
    return font;
}

// The em height in logical units: a negative height is the character height,
// a positive one the cell height (ascent plus descent).
double EmHeight(const FontDef& design, QPaintDevice* device) {
    if (design.height < 0) return -design.height;
    if (design.height == 0) return kDefaultHeight;
    const QFontMetricsF metrics(MakeFont(design, 100), device);
    const double cell = metrics.ascent() + metrics.descent();
    return cell > 0 ? design.height * 100 / cell : design.height;
}

}  // namespace

// A face and style first met in this play pays for its match: a file that
// asks for thousands of them is stopped by the budget like any other.
std::int64_t Dc::fontMatchPoints(const FontDef& font) {
    return fontsMatched_.emplace(font.face, font.weight, font.italic).second ? kPointsPerFontMatch : 0;
}

void Dc::text(const TextRun& run) {
    if (recording_ || !beginDraw()) return;
    const QTransform t = transform();
    const QPointF ref = state_.textAlign & gdi::kTaUpdateCp ? state_.position : run.reference;
    if (run.rect && (run.options & gdi::kEtoOpaque)) {
        if (!affordArea(t.mapRect(*run.rect), 1)) return;  // paid like any fill, with text or none
        painter_.setTransform(t);
        painter_.fillRect(run.rect->normalized(), state_.bkColor);
    }
    if (run.text.isEmpty()) return;

    // A frame at the reference point with x along the baseline and y pointing
    // down the glyphs, in target pixels: text stays upright whichever way the
    // mapping turns the logical axes.
    const QPointF origin = t.map(ref);
    const QPointF down = t.map(ref + QPointF(0, 1)) - origin;
    const double angle = state_.font.escapement / 10 * std::numbers::pi / 180;
    const double up = down.y() >= 0 ? -1 : 1;
    const QPointF along = Normalized(t.map(ref + QPointF(std::cos(angle), up * std::sin(angle))) - origin);
    const double em = EmHeight(state_.font, painter_.device()) * std::hypot(down.x(), down.y());
    if (along.isNull() || em < kMinTextPixels || em > MaxTextPixels(painter_.device())) return;
    const double glyphs = static_cast<double>(run.text.size());
    if (!budget_.take(run.text.size() * kPointsPerGlyph + fontMatchPoints(state_.font),
                      std::min(glyphs * em * em, Area(deviceRect()))))
        return;
    const QTransform frame(along.x(), along.y(), -along.y(), along.x(), origin.x(), origin.y());
    const QTransform toFrame = t * frame.inverted();

    const QFont font = MakeFont(state_.font, em);
    const QFontMetricsF metrics(font, painter_.device());
    std::vector<QPointF> offsets;  // of each character from the first, in the frame
    double width = metrics.horizontalAdvance(run.text);
    if (!run.advances.empty()) {
        // Advances run along the baseline, and with a y part across it, turned with the font.
        const QPointF baseline(std::cos(angle), up * std::sin(angle));
        const QPointF across(-up * std::sin(angle), std::cos(angle));
        QPointF logical = ref;
        for (QPointF a : run.advances) {
            offsets.push_back(toFrame.map(logical));
            logical += a.x() * baseline + a.y() * across;
        }
        width = toFrame.map(logical).x();
    }

    const std::uint32_t horizontal = state_.textAlign & gdi::kTaHorizontalMask;
    const std::uint32_t vertical = state_.textAlign & gdi::kTaVerticalMask;
    const double x0 = horizontal == gdi::kTaRight ? -width : horizontal == gdi::kTaCenter ? -width / 2 : 0;
    const double y0 = vertical == gdi::kTaBaseline ? 0
                      : vertical == gdi::kTaBottom ? -metrics.descent()
                                                   : metrics.ascent();

    painter_.save();
    if (run.rect && (run.options & gdi::kEtoClipped)) {
        painter_.setTransform(t);
        painter_.setClipRect(run.rect->normalized(), Qt::IntersectClip);
    }
    painter_.setTransform(frame);
    if (state_.bkMode == gdi::kOpaque)
        painter_.fillRect(QRectF(x0, y0 - metrics.ascent(), width, metrics.ascent() + metrics.descent()),
                          state_.bkColor);
    painter_.setFont(font);
    painter_.setPen(state_.textColor);
    if (offsets.empty()) {
        painter_.drawText(QPointF(x0, y0), run.text);
    } else {
        for (qsizetype i = 0; i < run.text.size() && i < static_cast<qsizetype>(offsets.size()); ++i)
            painter_.drawText(QPointF(x0, y0) + offsets[static_cast<std::size_t>(i)], QString(run.text[i]));
    }
    painter_.restore();

    if (state_.textAlign & gdi::kTaUpdateCp) {
        const double end = horizontal == gdi::kTaRight ? -width : horizontal == gdi::kTaCenter ? 0 : width;
        state_.position = toFrame.inverted().map(QPointF(end, 0));
    }
}

}  // namespace metafile
