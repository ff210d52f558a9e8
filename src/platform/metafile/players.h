#pragma once

#include "platform/dib/dib_decode.h"
#include "platform/metafile/records.h"

#include <QPainter>

namespace metafile {

// Play every record onto the painter, the picture's rectangle filling `target`
// pixels from the top-left corner.
void PlayWmf(const WmfFile& file, QPainter& painter, QSize target);
void PlayEmf(const EmfFile& file, QPainter& painter, QSize target);

// The transform that lays one rectangle onto another (either may be flipped).
QTransform RectToRect(const QRectF& from, const QRectF& to);

// A bitmap as records carry it, decoded whole: its info header with the
// colour table, and its pixels. A null image when it is damaged, too large or
// of a kind not drawn.
QImage DibImage(Bytes info, Bytes bits, platform::DibAlpha alpha = platform::DibAlpha::Ignore);
// The same for a bitmap whose pixels follow its colour table directly.
QImage PackedDibImage(Bytes dib, platform::DibAlpha alpha = platform::DibAlpha::Ignore);

// Text in the Windows ANSI code page (1252), as 8-bit records carry it; stops at a NUL.
QString AnsiText(Bytes bytes);

}  // namespace metafile
