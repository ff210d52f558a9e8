#pragma once

#include "platform/metafile/records.h"

#include <QPainter>

#include <cstdint>
#include <stop_token>

namespace metafile {

// What a play came to: how many draws it made, and whether the work budget
// stopped it or cut a draw short.
struct PlayOutcome {
    std::int64_t draws = 0;
    bool budgetStopped = false;
};

// Play the records onto the painter, the picture's rectangle filling `target`
// pixels from the top-left corner, until the last record, the work budget is
// spent or a stop is requested.
PlayOutcome PlayWmf(const WmfFile& file, QPainter& painter, QSize target, const std::stop_token& stop);
PlayOutcome PlayEmf(const EmfFile& file, QPainter& painter, QSize target, const std::stop_token& stop);

// The transform that lays one rectangle onto another (either may be flipped).
QTransform RectToRect(const QRectF& from, const QRectF& to);

// 8-bit text in the code page of a font's character set (the symbol set as
// symbol fonts map it); stops at a NUL.
QString DecodeText(Bytes bytes, int charset);

}  // namespace metafile
