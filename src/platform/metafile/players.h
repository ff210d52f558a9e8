#pragma once

#include "platform/metafile/records.h"

#include <QPainter>

namespace metafile {

// Play every record onto the painter, the picture's rectangle filling `target`
// pixels from the top-left corner.
void PlayWmf(const WmfFile& file, QPainter& painter, QSize target);
void PlayEmf(const EmfFile& file, QPainter& painter, QSize target);

// The transform that lays one rectangle onto another (either may be flipped).
QTransform RectToRect(const QRectF& from, const QRectF& to);

// Text in the Windows ANSI code page (1252), as 8-bit records carry it; stops at a NUL.
QString AnsiText(Bytes bytes);

}  // namespace metafile
