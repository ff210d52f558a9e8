#include "artwork/draw_palette.h"
#include "artwork/draw_shapes.h"
#include "artwork/drawing.h"

#include <QPainterPath>
#include <QPolygonF>

namespace artwork {

using namespace palette;

void DrawAbout(QPainter& p) { InfoDisc(p, QRectF(0.5, 0.5, 15, 15)); }

void DrawCancel(QPainter& p) { ControlDisc(p, QRectF(0.5, 0.5, 15, 15), kRed, Glyph::Stop); }

void DrawPause(QPainter& p) { ControlDisc(p, QRectF(0.5, 0.5, 15, 15), kBrandDeep, Glyph::Pause); }

void DrawPlay(QPainter& p) { ControlDisc(p, QRectF(0.5, 0.5, 15, 15), kBrandDeep, Glyph::Play); }

void DrawSpeed(QPainter& p) { Stopwatch(p, QRectF(0.5, 0, 15, 16), false); }

void DrawRun(QPainter& p) {
    // A slide in front of the next one, with the start triangle on it; a
    // cleared gap parts the two slides on any background.
    p.setPen(Qt::NoPen);
    p.setBrush(kBrand);
    p.drawRoundedRect(QRectF(3, 1, 11, 10), 1.5, 1.5);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawRoundedRect(QRectF(-1, 3, 13, 13), 2.5, 2.5);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setBrush(kBrandDeep);
    p.drawRoundedRect(QRectF(0, 4, 11, 11), 1.5, 1.5);
    p.setBrush(kPaper);
    p.drawPolygon(QPolygonF{{3.8, 6.6}, {3.8, 12.4}, {8.4, 9.5}});
}

void DrawCopy(QPainter& p) {
    const QRectF folder(0.5, 5, 16, 11);
    FolderBack(p, folder);
    Document(p, QRectF(4.5, 0.5, 8, 10), 1);
    FolderFront(p, folder, false);
}

void DrawOpenFolder(QPainter& p) {
    const QRectF folder(0, 2, 15, 13);
    FolderBack(p, folder);
    p.setPen(Qt::NoPen);
    p.setBrush(kBrandPale);
    p.drawRect(QRectF(2, 4, 11, 7));
    FolderFront(p, folder, true);
}

void DrawFullScreen(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBrandPale);
    p.drawRoundedRect(QRectF(5, 5, 6, 6), 1, 1);
    // Round joins keep the picture's corner pixels clear.
    p.setPen(QPen(kBrandDeep, 2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // One corner arrow, turned into the four corners.
    for (int turn = 0; turn < 4; ++turn) {
        p.save();
        p.translate(8, 8);
        p.rotate(90 * turn);
        p.drawPolyline(QPolygonF{{-6, -1.5}, {-6, -6}, {-1.5, -6}});
        p.drawLine(QPointF(-6, -6), QPointF(-3, -3));
        p.restore();
    }
}

void DrawEdit(QPainter& p) {
    // The pencil is drawn lying along the x axis, then turned to point down-left.
    p.translate(8, 8);
    p.rotate(-45);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf5, 0xc1, 0x8b));
    p.drawPolygon(QPolygonF{{-10, 0}, {-6, -2.6}, {-6, 2.6}});
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF{{-10, 0}, {-8.3, -1.1}, {-8.3, 1.1}});
    p.setBrush(kSun);
    p.drawRect(QRectF(-6, -2.6, 10.5, 5.2));
    p.setBrush(kFolderBack);
    p.drawRect(QRectF(-6, 0.6, 10.5, 2));
    p.setBrush(kInkSoft);
    p.drawRect(QRectF(4.5, -2.6, 1.8, 5.2));
    p.setBrush(QColor(0xf4, 0x8f, 0xb1));
    p.drawRoundedRect(QRectF(6.3, -2.6, 3.4, 5.2), 1.2, 1.2);
    p.drawRect(QRectF(6.3, -2.6, 1.5, 5.2));
}

}  // namespace artwork
