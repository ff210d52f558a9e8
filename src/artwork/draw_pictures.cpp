/*
 * Paints the larger pictures: the background first where there is one, then the shapes, then text
 * fitted into fixed boxes. Tilted parts are drawn around a moved origin between save and restore,
 * so the tilt ends with them. Whatever is painted later covers what came before.
 */
#include "artwork/draw_palette.h"
#include "artwork/draw_shapes.h"
#include "artwork/drawing.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

namespace artwork {

using namespace palette;

void DrawAppIcon(QPainter& p) {
    // Two pictures, the one behind tilted: the previewer's stack of photos.
    p.save();
    p.translate(17, 13);
    // The rectangle below is centred on the origin, so it turns about its own middle at (17, 13).
    p.rotate(12);
    p.setPen(Qt::NoPen);
    p.setBrush(kBrandDeep);
    p.drawRoundedRect(QRectF(-12, -9, 24, 18), 2.4, 2.4);
    p.restore();
    Photo(p, QRectF(1, 8, 26, 21), 2);
}

void DrawLogo(QPainter& p) {
    p.fillRect(QRectF(0, 0, 144, 30), Qt::black);
    FittedText(p, QRectF(4, 6, 136, 17), QStringLiteral("QUORVANE PREVIEW"), BrandFont(true), kBrand);
}

void DrawErrorPicture(QPainter& p) {
    p.fillRect(QRectF(0, 0, 179, 36), Qt::black);
    QPainterPath sign;
    sign.moveTo(22, 5);
    sign.lineTo(37, 31);
    sign.lineTo(7, 31);
    sign.closeSubpath();
    p.setPen(QPen(kBrand, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(sign);
    p.setPen(Qt::NoPen);
    p.setBrush(kBrand);
    // The bar ends at y 22.5 and the dot starts at 26.3 - 1.6 = 24.7, which keeps the two apart.
    p.drawRoundedRect(QRectF(20.7, 13, 2.6, 9.5), 1.3, 1.3);
    Disc(p, QPointF(22, 26.3), 1.6, kBrand);
    FittedText(p, QRectF(47, 9, 124, 18), QStringLiteral("Error Occur!"), BrandFont(true), kBrand);
}

void DrawHomePageButton(QPainter& p) {
    p.fillRect(QRectF(0, 0, 40, 35), kButtonFace);
    Globe(p, QPointF(20, 17.5), 14);
}

void DrawProductPicture(QPainter& p) {
    const QRectF all(0, 0, 123, 190);
    QLinearGradient night(all.topLeft(), all.bottomLeft());
    night.setColorAt(0, QColor(0x0d, 0x26, 0x3a));
    night.setColorAt(1, Qt::black);
    p.fillRect(all, night);
    // Beyond its radius a gradient keeps its last colour, so alpha 0 there leaves the night
    // background showing at the edges.
    QRadialGradient glow(QPointF(61.5, 70), 60);
    glow.setColorAt(0, QColor(0x4f, 0xc3, 0xf7, 110));
    glow.setColorAt(1, QColor(0x4f, 0xc3, 0xf7, 0));
    p.fillRect(all, glow);
    // A fanned stack of prints, the top one straight.
    for (qreal angle : {-16.0, 9.0, -3.0}) {
        // Without the restore, each angle would add to the one before. The shadow lies 2 right and
        // 3 down of the photo and turns with it.
        p.save();
        p.translate(61.5, 72);
        p.rotate(angle);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawRoundedRect(QRectF(-38, -28, 80, 62), 4, 4);
        Photo(p, QRectF(-40, -31, 80, 62), 4);
        p.restore();
    }
    FittedText(p, QRectF(10, 132, 103, 17), QStringLiteral("QUORVANE"), BrandFont(true), kBrand);
    FittedText(p, QRectF(22, 156, 79, 10), QStringLiteral("PREVIEW"), BrandFont(false), kPaper);
    p.setPen(QPen(kBrand, 1));
    p.drawLine(QPointF(10, 176.5), QPointF(113, 176.5));
}

}  // namespace artwork
