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
    // One bit a pixel without colours of its own: as a brush it paints in
    // the colours of the moment.
    bool monochrome = false;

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
// size; null when there is none. A monochrome bitmap's tile is a one-bit
// image (Format_Mono) whose 0 bits are to be drawn in the text colour and 1
// bits in the background colour, its colour table set as it is drawn.
QImage PatternTile(const std::optional<DibBits>& dib, const std::stop_token& stop);

// A device-dependent bitmap as WMF pattern brushes carry it (BITMAP16): rows
// top first, each in whole 16-bit words.
struct Bitmap16 {
    QSize size;
    int bitsPixel = 0;
    std::int64_t widthBytes = 0;
    Bytes bits;

    // One bit a pixel gives a monochrome tile (as above); 4 and 8 bits index
    // the colours of a device without a palette of its own, 16 bits hold five
    // bits each of red, green and blue, 24 and 32 bits blue, green and red.
    // Null at another depth.
    QImage tile() const;
};

// The bitmap of a CreatePatternBrush record, at most 1024 pixels a side;
// none when its rows do not fit the record.
std::optional<Bitmap16> ReadBitmap16(Bytes params);

}  // namespace metafile
