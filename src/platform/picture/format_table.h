#pragma once

#include "platform/core/error.h"
#include "platform/picture/colour_description.h"
#include "platform/picture/jpeg_decoder.h"
#include "platform/picture/orientation.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

// What the format module (JPEG, PNG, TIFF and WebP through their libraries,
// and colour conversion through Little CMS) offers the program. The module
// and the program come from one build, so the table passes Qt and standard
// types; failures come back as text and a cause, never thrown across the
// module's edge.
namespace platform::formats {

// A file the module reads as it goes: `read` puts up to `length` bytes from
// `offset` on into `into` and gives how many (fewer at the end of the file),
// or -1 when the file fails; it throws nothing.
struct File {
    std::int64_t size = 0;
    std::function<std::int64_t(std::int64_t offset, void* into, std::int64_t length)> read;
};

// A value, or the failure that stood in its way (`error` not empty).
template <typename Value>
struct Result {
    Value value{};
    std::string error;
    Cause cause = Cause::Other;
};

// What a PNG's chunks before its pixels say.
struct PngHead {
    QSize pixels;
    bool interlaced = false;
    std::optional<std::array<int, 2>> cicp;  // primaries, transfer
    Orientation orientation;
};

// What a TIFF's first directory says, and how its rows are read.
struct TiffHead {
    QSize pixels;
    int orientation = 1;  // the EXIF value
    int chunkRows = 1;    // of a strip or a row of tiles
    int bandRows = 1;     // whole chunks but where they are too large
    QByteArray iccProfile;
};

// What a WebP's container says: the canvas, the first frame's place on it and
// where its data lies in the file (as much as the file holds of it).
struct WebpLayout {
    QSize canvas;
    QRect frame;
    std::int64_t offset = 0;
    std::int64_t size = 0;
    bool animated = false;
    bool alpha = false;
    bool lossless = false;
    QByteArray iccProfile;
    Orientation orientation = QImageIOHandler::TransformationNone;
};

struct Table {
    // As the program's functions of these names, jpeg_decoder.h.
    Result<JpegHeader> (*readJpegHeader)(const File& file);
    Result<QImage> (*decodeJpeg)(const File& file, QSize target, const std::stop_token& stop);
    Result<QImage> (*decodeJpegRegion)(const File& file, unsigned eighths, QRect region, const std::stop_token& stop);
    // The image in 8-bit sRGB from the colours `colour` describes (InSrgb,
    // colour_space.h).
    QImage (*inSrgb)(QImage image, const ColourDescription& colour);
    // The header through libspng, which checks it, and the cICP and eXIf
    // chunks before the first pixels.
    Result<PngHead> (*readPngHead)(const File& file);
    // Rows shrunk as they come to about `target`, tagged with the file's
    // colours; what the file lacks below the rows it holds stays transparent.
    Result<QImage> (*decodePng)(const File& file, const PngHead& head, QSize target, const std::stop_token& stop);
    // The first directory through libtiff, refused when its data is far too
    // short for its pixels or libtiff would hold too much to decode it.
    Result<TiffHead> (*readTiffHead)(const File& file);
    // Bands of rows shrunk as they come, as stored (not turned), tagged with
    // the file's profile.
    Result<QImage> (*decodeTiff)(const File& file, const TiffHead& head, QSize target, const std::stop_token& stop);
    // The chunks' headers and the few chunks that matter, never the frame's
    // data; refused when libwebp would hold more than the memory bound.
    Result<WebpLayout> (*readWebpLayout)(const File& file);
    // The canvas at `drawn` pixels, the first frame scaled by libwebp in its
    // place, from slices of its data read as it decodes; the rows the data
    // did not give are clear.
    Result<QImage> (*decodeWebp)(const File& file, const WebpLayout& layout, QSize drawn, const std::stop_token& stop);
};

// The module's one exported function: its table, or null when the table the
// program expects has another size (a module left from another build).
inline constexpr char kEntryName[] = "qp_format_table";

}  // namespace platform::formats
