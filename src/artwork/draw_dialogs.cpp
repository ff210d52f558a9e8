/*
 * Paints the dialog pictures by stacking filled shapes, so the order of calls decides what hides
 * what. Coordinates are fixed design units, and the shared shapes size themselves from the box
 * they are given. Pen and brush stay changed on the painter afterwards, so direct drawing sets its
 * own first.
 */
#include "artwork/draw_palette.h"
#include "artwork/draw_shapes.h"
#include "artwork/drawing.h"

#include <QPainterPath>

namespace artwork {

using namespace palette;

namespace {

QPainterPath RoundedRect(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

void SkinShape(QPainter& p, const QPainterPath& path) {
    p.setPen(QPen(kSkinLine, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kSkin);
    p.drawPath(path);
}

}  // namespace

void DrawHandMarker(QPainter& p) {
    // A fist with the index finger raised, drawn back to front so that every
    // folded finger keeps its own outline.
    p.setPen(Qt::NoPen);
    p.setBrush(kBrandDeep);
    p.drawRoundedRect(QRectF(11, 26.5, 15, 5), 1.2, 1.2);
    // Palm and raised finger are united into one path, because two separate outlines would leave a
    // line across the knuckle.
    SkinShape(p, RoundedRect(QRectF(10.5, 14.5, 16, 13), 4).united(RoundedRect(QRectF(11, 1, 6, 20), 3)));
    SkinShape(p, RoundedRect(QRectF(16.5, 12.5, 5, 8), 2.5));
    SkinShape(p, RoundedRect(QRectF(20.5, 13.5, 5, 8), 2.5));
    SkinShape(p, RoundedRect(QRectF(23.5, 15.5, 4, 7.5), 2));
    // The thumb lies across the folded middle finger.
    SkinShape(p, RoundedRect(QRectF(7.5, 18, 12.5, 5.5), 2.75));
    p.setPen(QPen(kSkinLine, 1, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(13, 4.5), QPointF(15, 4.5));
}

void DrawSpeedDialogIcon(QPainter& p) { Stopwatch(p, QRectF(1, 0.5, 30, 31), true); }

void DrawCopyDialogIcon(QPainter& p) {
    const QRectF folder(1, 11, 30, 20);
    FolderBack(p, folder);
    // The sheet ends at y 20.5 and the folder's front starts at 11 + 20 * 0.34 = 17.8, so the
    // sheet looks tucked in.
    Document(p, QRectF(8.5, 1.5, 15, 19), 1.2);
    FolderFront(p, folder, false);
}

void DrawCopyFolderPicture(QPainter& p) {
    const QRectF folder(1, 3, 18, 14);
    FolderBack(p, folder);
    FolderFront(p, folder, false);
}

void DrawAboutDialogIcon(QPainter& p) {
    Photo(p, QRectF(1, 3, 27, 21), 2);
    // Both discs centre on (23, 23); radius 8.5 under 7.5 leaves a white ring one unit wide.
    Disc(p, QPointF(23, 23), 8.5, kPaper);
    InfoDisc(p, QRectF(15.5, 15.5, 15, 15));
}

}  // namespace artwork
