/*
 * Builds the shared shapes from plain painter calls, with nearly every measure a fraction of the
 * given box or radius so that one shape serves several sizes. Disc is the base of the round
 * shapes; it leaves the painter without a pen and with its own colour as brush, and the code after
 * it builds on that. Parts are painted back to front. Where a clip is set, save and restore
 * enclose it, but pen and brush changes otherwise reach the caller.
 */
#include "artwork/draw_shapes.h"

#include "artwork/draw_palette.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace artwork {

using namespace palette;

namespace {

QPen RoundPen(const QColor& colour, qreal width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Angles run counterclockwise from three o'clock. The sine is negated because y grows downwards:
// 90 degrees at radius 10 gives (0, -10), the top of the circle.
QPointF OnCircle(QPointF centre, qreal radius, qreal degrees) {
    const qreal a = degrees * std::numbers::pi / 180.0;
    return centre + QPointF(radius * std::cos(a), -radius * std::sin(a));
}

}  // namespace

void Disc(QPainter& p, QPointF centre, qreal radius, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
}

void ControlDisc(QPainter& p, const QRectF& box, const QColor& colour, Glyph glyph) {
    const QPointF c = box.center();
    const qreal r = box.width() / 2;
    Disc(p, c, r, colour);
    p.setBrush(kPaper);
    // The glyphs below rely on the missing pen left by Disc; an outline would thicken them.
    const qreal g = r * 0.47;  // half the glyph's height
    switch (glyph) {
    case Glyph::Play:
        // Shifted right so that the triangle looks centred.
        p.drawPolygon(QPolygonF{{c.x() - g * 0.7, c.y() - g}, {c.x() - g * 0.7, c.y() + g}, {c.x() + g * 1.1, c.y()}});
        break;
    case Glyph::Pause:
        // The bars span -0.95g to -0.25g and 0.25g to 0.95g, so they mirror each other around a
        // gap of half a g.
        p.drawRect(QRectF(c.x() - g * 0.95, c.y() - g, g * 0.7, 2 * g));
        p.drawRect(QRectF(c.x() + g * 0.25, c.y() - g, g * 0.7, 2 * g));
        break;
    case Glyph::Stop:
        p.drawRoundedRect(QRectF(c.x() - g * 0.85, c.y() - g * 0.85, g * 1.7, g * 1.7), g * 0.2, g * 0.2);
        break;
    }
}

void InfoDisc(QPainter& p, const QRectF& box) {
    const QPointF c = box.center();
    const qreal r = box.width() / 2;
    Disc(p, c, r, kBrandDeep);
    Disc(p, c + QPointF(0, -r * 0.5), r * 0.17, kPaper);
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(c.x() - r * 0.14, c.y() - r * 0.2, r * 0.28, r * 0.8), r * 0.06, r * 0.06);
}

void Document(QPainter& p, const QRectF& box, qreal line) {
    // The cut corner is as tall as it is wide: a box 15 wide gives a fold of 4.8 both ways.
    const qreal fold = box.width() * 0.32;
    QPainterPath sheet;
    sheet.moveTo(box.topLeft());
    sheet.lineTo(box.right() - fold, box.top());
    sheet.lineTo(box.right(), box.top() + fold);
    sheet.lineTo(box.bottomRight());
    sheet.lineTo(box.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(kInkSoft, line, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(kPaper);
    p.drawPath(sheet);
    p.setBrush(kBrandPale);
    p.drawPolygon(QPolygonF{
        {box.right() - fold, box.top()}, {box.right() - fold, box.top() + fold}, {box.right(), box.top() + fold}});
    // The arrow: a stem and a head, pointing down into whatever lies below.
    const qreal cx = box.left() + (box.width() - fold * 0.5) / 2;
    const qreal w = box.width() * 0.22;
    p.setPen(Qt::NoPen);
    p.setBrush(kBrandDeep);
    const qreal top = box.top() + box.height() * 0.28;
    const qreal neck = box.top() + box.height() * 0.58;
    const qreal tip = box.top() + box.height() * 0.88;
    // The extra 0.01 makes the stem overlap the head, so that no hairline shows where they meet.
    p.drawRect(QRectF(cx - w / 2, top, w, neck - top + 0.01));
    p.drawPolygon(QPolygonF{{cx - w * 1.5, neck}, {cx + w * 1.5, neck}, {cx, tip}});
}

void FolderBack(QPainter& p, const QRectF& box) {
    // Small folders need the minimum: a height of 11 would give a tab of only 1.76, which becomes
    // 2.
    const qreal tab = std::max(2.0, box.height() * 0.16);
    const qreal r = box.height() * 0.08;
    QPainterPath back;
    back.addRoundedRect(QRectF(box.left(), box.top() + tab, box.width(), box.height() - tab), r, r);
    QPainterPath ear;
    // The ear is two tabs high, so its lower half, rounded corners included, disappears into the
    // body when the paths are united.
    ear.addRoundedRect(QRectF(box.left(), box.top(), box.width() * 0.42, tab * 2), r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(kFolderBack);
    p.drawPath(back.united(ear));
}

void FolderFront(QPainter& p, const QRectF& box, bool open) {
    const qreal r = box.height() * 0.08;
    p.setPen(Qt::NoPen);
    p.setBrush(kFolderFront);
    if (!open) {
        const qreal top = box.top() + box.height() * 0.34;
        p.drawRoundedRect(QRectF(box.left(), top, box.width(), box.bottom() - top), r, r);
        return;
    }
    // The open flap leans towards the viewer: wider at the top than the back.
    const qreal top = box.top() + box.height() * 0.42;
    // With a box 15 wide the lean is 2.4: the top edge runs from 2.4 to 15.6 and the bottom edge
    // from 0 to 13.56, measured from the left side.
    const qreal lean = box.width() * 0.16;
    QPainterPath flap;
    flap.moveTo(box.left() + lean, top);
    flap.lineTo(box.right() + lean * 0.25, top);
    flap.lineTo(box.right() - lean * 0.6, box.bottom());
    flap.lineTo(box.left(), box.bottom());
    flap.closeSubpath();
    p.drawPath(flap);
}

void Photo(QPainter& p, const QRectF& box, qreal frame) {
    const qreal r = box.height() * 0.1;
    // A faint edge keeps the white frame apart from light backgrounds.
    p.setPen(QPen(QColor(0x01, 0x57, 0x9b, 110), std::max(0.5, frame * 0.3)));
    p.setBrush(kPaper);
    p.drawRoundedRect(box, r, r);
    p.setPen(Qt::NoPen);
    const QRectF inner = box.adjusted(frame, frame, -frame, -frame);
    // The clip trims the landscape to the rounded inner area. It must be undone at the end, or it
    // would cut off whatever the caller draws next.
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(inner, r * 0.5, r * 0.5);
    p.setClipPath(clip);
    QLinearGradient sky(inner.topLeft(), inner.bottomLeft());
    sky.setColorAt(0, kBrand);
    sky.setColorAt(1, kBrandPale);
    p.fillRect(inner, sky);
    const qreal w = inner.width();
    const qreal h = inner.height();
    Disc(p, inner.topLeft() + QPointF(w * 0.74, h * 0.3), h * 0.15, kSun);
    const QPointF o = inner.topLeft();
    p.setBrush(kBrandDeep);
    // The feet of both mountains lie at 1.05 of the height, below the visible area, so the clip
    // gives them a clean lower edge.
    p.drawPolygon(
        QPolygonF{o + QPointF(w * 0.2, h * 1.05), o + QPointF(w * 0.62, h * 0.42), o + QPointF(w * 1.05, h * 1.05)});
    p.setBrush(kBrandNight);
    p.drawPolygon(
        QPolygonF{o + QPointF(-w * 0.05, h * 1.05), o + QPointF(w * 0.3, h * 0.52), o + QPointF(w * 0.7, h * 1.05)});
    p.restore();
}

void Stopwatch(QPainter& p, const QRectF& box, bool detailed) {
    const qreal crown = box.height() * (detailed ? 0.14 : 0.12);
    // The dial takes what the crown leaves. A detailed box of 30 by 31 gives a crown of 4.34 and a
    // radius of min(30, 26.66) / 2 = 13.33.
    const qreal r = std::min(box.width(), box.height() - crown) / 2;
    const QPointF c(box.center().x(), box.bottom() - r);
    const qreal ring = r * (detailed ? 0.22 : 0.28);
    p.setPen(Qt::NoPen);
    p.setBrush(kBrandNight);
    // The crown reaches down behind the ring and has to be painted before the dial, which covers
    // its lower end.
    p.drawRoundedRect(QRectF(c.x() - r * 0.28, box.top(), r * 0.56, crown + ring), r * 0.08, r * 0.08);
    Disc(p, c, r, kBrandDeep);
    Disc(p, c, r - ring, kPaper);
    if (detailed) {
        p.setPen(RoundPen(kInkSoft, r * 0.07));
        for (int i = 0; i < 12; ++i) {
            // Every third tick, at 0, 90, 180 and 270 degrees, is twice as long as the others.
            const qreal len = i % 3 == 0 ? 0.2 : 0.1;
            p.drawLine(OnCircle(c, (r - ring) * 0.86, i * 30), OnCircle(c, (r - ring) * (0.86 - len), i * 30));
        }
    }
    // Sweep: the hand's quarter of the dial, the "speed" of the picture.
    p.setPen(Qt::NoPen);
    p.setBrush(kBrand);
    const qreal inner = (r - ring) * 0.8;
    // Qt counts pie angles in sixteenths of a degree, counterclockwise from three o'clock. The
    // slice covers 45 to 90 degrees, and the hand below lies on its 45 degree edge.
    p.drawPie(QRectF(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner), 45 * 16, 45 * 16);
    p.setPen(RoundPen(kRed, r * (detailed ? 0.12 : 0.16)));
    p.drawLine(c, OnCircle(c, (r - ring) * 0.85, 45));
    Disc(p, c, r * 0.16, kInk);
}

void Globe(QPainter& p, QPointF centre, qreal radius) {
    Disc(p, centre, radius, kBrandDeep);
    Disc(p, centre, radius * 0.9, kBrand);
    p.save();
    QPainterPath clip;
    clip.addEllipse(centre, radius * 0.9, radius * 0.9);
    p.setClipPath(clip);
    p.setPen(QPen(kPaper, radius * 0.08));
    p.setBrush(Qt::NoBrush);
    // The factor 0 flattens the ellipse into the straight middle meridian. The ellipses are taller
    // than the light disc, so the clip cuts off their poles.
    for (qreal f : {0.0, 0.45, 0.8}) p.drawEllipse(centre, radius * f, radius);
    for (qreal f : {-0.5, 0.0, 0.5}) {
        p.drawLine(QPointF(centre.x() - radius, centre.y() + f * radius),
                   QPointF(centre.x() + radius, centre.y() + f * radius));
    }
    p.restore();
}

// Text is turned into an outline and scaled separately in each direction. The text must have some
// ink, because its width is a divisor. Descenders would hang below the box, as only the capitals
// are measured.
void FittedText(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& colour) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF ink = path.boundingRect();
    const qreal capHeight = QFontMetricsF(font).capHeight();
    // Points pass through these steps from last to first: ink moved to x 0, scaled, then placed at
    // the box's lower left. With a cap height of 73 and a box 17 high, y -73 becomes -17 and lands
    // on the top edge.
    QTransform t;
    t.translate(box.left(), box.bottom());
    t.scale(box.width() / ink.width(), box.height() / capHeight);
    t.translate(-ink.left(), 0);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(t.map(path));
}

QFont BrandFont(bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // The size only sets the scale at which the outline is made; FittedText decides the final
    // size.
    font.setPixelSize(100);
    font.setBold(bold);
    font.setStretch(QFont::Condensed);
    return font;
}

}  // namespace artwork
