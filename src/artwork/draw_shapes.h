#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>

// Shapes that several pictures share, drawn into a box in design units.
namespace artwork {

void Disc(QPainter& p, QPointF centre, qreal radius, const QColor& colour);
// A media-control disc with its white glyph: the play triangle, pause bars or stop square.
enum class Glyph { Play, Pause, Stop };
void ControlDisc(QPainter& p, const QRectF& box, const QColor& colour, Glyph glyph);
// A blue disc with a white "i".
void InfoDisc(QPainter& p, const QRectF& box);
// A white sheet with a folded corner and a blue arrow pointing down.
void Document(QPainter& p, const QRectF& box, qreal line);
// A folder is drawn in two layers so that something can sit between them.
void FolderBack(QPainter& p, const QRectF& box);
void FolderFront(QPainter& p, const QRectF& box, bool open);
// A framed landscape photo: sky, sun and two mountains.
void Photo(QPainter& p, const QRectF& box, qreal frame);
// A stopwatch: a ringed dial with a crown and a red hand; ticks when detailed.
void Stopwatch(QPainter& p, const QRectF& box, bool detailed);
// A world globe with its grid.
void Globe(QPainter& p, QPointF centre, qreal radius);
// The text's capitals fill the box's height from baseline to cap line and the
// box's width exactly (glyphs are stretched a little when the proportions differ).
void FittedText(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& colour);
QFont BrandFont(bool bold);

}  // namespace artwork
