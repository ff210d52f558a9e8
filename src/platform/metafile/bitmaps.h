#pragma once

#include "platform/dib/dib_decode.h"
#include "platform/metafile/records.h"

#include <QImage>

#include <optional>
#include <stop_token>

namespace metafile {

// A bitmap as records carry it: its header read, its pixels left in the file
// until it is drawn, at the size it is drawn.
struct DibBits {
    platform::DibLayout layout;
    Bytes pixels;
    platform::DibAlpha alpha = platform::DibAlpha::Ignore;

    QSize size() const;
    // The bitmap decoded to `size` (no larger than its own); null when it does
    // not decode or the stop is requested.
    QImage decode(QSize size, const std::stop_token& stop) const;
};

// The info header with the colour table, and the pixels apart; none when the
// header is damaged or of a kind not drawn.
std::optional<DibBits> ReadDib(Bytes info, Bytes bits, platform::DibAlpha alpha = platform::DibAlpha::Ignore);
// The same for a bitmap whose pixels follow its colour table directly.
std::optional<DibBits> ReadPackedDib(Bytes dib);

// The size of a pattern brush's tile: the bitmap's own, at most 1024 pixels a side.
QSize PatternTileSize(const DibBits& dib);
// The tile of a pattern brush: the bitmap whole, or thinned out to that
// size; null when there is none.
QImage PatternTile(const std::optional<DibBits>& dib, const std::stop_token& stop);

}  // namespace metafile
