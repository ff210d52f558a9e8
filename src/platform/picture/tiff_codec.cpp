#include "platform/core/error.h"
#include "platform/picture/colour_tags.h"
#include "platform/picture/format_parts.h"
#include "platform/picture/pixel_budget.h"
#include "platform/picture/row_shrinker.h"

#include <QLoggingCategory>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::formats {
namespace {

Q_LOGGING_CATEGORY(lcTiff, "quorvane.picture.tiff")

// What libtiff may allocate at once, and the sum of what a decode makes it
// hold (a strip or tile of every plane decoded, its coded bytes, the
// strips' table), so a header cannot make it ask for gigabytes.
constexpr tmsize_t kMaxLibraryAllocation = tmsize_t{64} << 20;
constexpr std::int64_t kMaxLibraryBytes = std::int64_t{160} << 20;
// Strips or tiles any TIFF may have, and per byte of its file beyond (each
// takes at least a place in the tables and a byte of data).
constexpr std::int64_t kFreeChunks = 1 << 14;
constexpr std::int64_t kFileBytesPerChunk = 4;
// A band holds whole strips or rows of tiles, at least this many pixels so
// libtiff is called seldom, and its pixels at most this many bytes.
constexpr std::int64_t kBandPixels = 1 << 18;
constexpr std::int64_t kMaxBandBytes = std::int64_t{32} << 20;

// libtiff reads the file through these. A failing file reads as one that
// ends, which libtiff reports as a strip cut short; nothing is ever failed to
// stop a decode, as libtiff's JPEG reader does not survive a failed read.
struct Client {
    const Reading& reading;
    std::int64_t position = 0;
};

Client& Of(thandle_t handle) { return *static_cast<Client*>(handle); }

tmsize_t ReadProc(thandle_t handle, void* into, tmsize_t size) {
    Client& client = Of(handle);
    try {
        const std::int64_t got = client.reading.read(client.position, into, size);
        client.position += got;
        return static_cast<tmsize_t>(got);
    } catch (const Error&) { return 0; }
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }
toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    Client& client = Of(handle);
    const auto signedOffset = static_cast<std::int64_t>(offset);
    if (whence == SEEK_SET) client.position = signedOffset;
    if (whence == SEEK_CUR) client.position += signedOffset;
    if (whence == SEEK_END) client.position = client.reading.size() + signedOffset;
    return static_cast<toff_t>(client.position);
}
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<toff_t>(Of(handle).reading.size()); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

QString Message(const char* module, const char* format, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    return module != nullptr ? QStringLiteral("%1: %2").arg(QString::fromUtf8(module), QString::fromUtf8(text))
                             : QString::fromUtf8(text);
}

int LogError(TIFF*, void*, const char* module, const char* format, va_list args) {
    qCWarning(lcTiff).noquote() << Message(module, format, args);
    return 1;
}
int LogWarning(TIFF*, void*, const char* module, const char* format, va_list args) {
    qCInfo(lcTiff).noquote() << Message(module, format, args);
    return 1;
}
void LogGlobalError(const char* module, const char* format, va_list args) {
    LogError(nullptr, nullptr, module, format, args);
}
void LogGlobalWarning(const char* module, const char* format, va_list args) {
    LogWarning(nullptr, nullptr, module, format, args);
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

Tiff OpenTiff(Client& client) {
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        TIFFSetErrorHandler(LogGlobalError);
        TIFFSetWarningHandler(LogGlobalWarning);
    });
    const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                               TIFFOpenOptionsFree);
    if (!options) throw Error("Out of memory decoding the picture");
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxLibraryAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), LogError, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), LogWarning, nullptr);
    Tiff tiff(TIFFClientOpenExt("TIFF", "rm", &client, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                UnmapProc, options.get()));
    if (!tiff) throw Error("The picture's header does not decode");
    return tiff;
}

// libtiff's reader of any photometric and layout into 8-bit RGBA, a band at a time.
class RgbaReader {
public:
    explicit RgbaReader(TIFF* tiff) {
        char message[1024] = {};
        if (!TIFFRGBAImageBegin(&image_, tiff, 1, message)) {
            qCInfo(lcTiff) << message;
            throw Error("The TIFF's kind of pixels cannot be read");
        }
        // The rows as stored: the orientation is turned afterwards, as other kinds' is.
        image_.req_orientation = image_.orientation;
    }
    ~RgbaReader() { TIFFRGBAImageEnd(&image_); }
    RgbaReader(const RgbaReader&) = delete;
    RgbaReader& operator=(const RgbaReader&) = delete;

    QSize size() const { return {static_cast<int>(image_.width), static_cast<int>(image_.height)}; }
    bool alpha() const { return image_.alpha != 0; }
    int orientation() const { return image_.orientation; }
    // `rows` rows from `top` on, as libtiff's ABGR words; false when they do not decode.
    bool read(int top, int rows, std::vector<std::uint32_t>& raster) {
        image_.row_offset = top;
        image_.col_offset = 0;
        std::fill(raster.begin(), raster.end(), 0);
        return TIFFRGBAImageGet(&image_, raster.data(), image_.width, static_cast<std::uint32_t>(rows)) != 0;
    }

private:
    TIFFRGBAImage image_{};
};

// Rows of the strips or tiles libtiff decodes at once.
int ChunkRows(TIFF* tiff, int height) {
    std::uint32_t rows = 0;
    if (TIFFIsTiled(tiff)) {
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &rows);
    } else {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
    }
    return static_cast<int>(std::clamp<std::uint32_t>(rows, 1, static_cast<std::uint32_t>(height)));
}

// What libtiff holds while it decodes: a strip or tile of each plane, its
// coded bytes as large again at most, and the tables of where they lie.
std::int64_t LibraryBytes(TIFF* tiff) {
    const bool tiled = TIFFIsTiled(tiff) != 0;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const auto chunk = static_cast<std::int64_t>(tiled ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff));
    const std::int64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    const std::int64_t chunks = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    return 2 * chunk * planes + 16 * chunks;
}

void AddRow(RowShrinker& shrinker, const std::uint32_t* abgr, std::vector<QRgb>& row) {
    for (QRgb& pixel : row) {
        pixel = qRgba(TIFFGetR(*abgr), TIFFGetG(*abgr), TIFFGetB(*abgr), TIFFGetA(*abgr));
        ++abgr;
    }
    shrinker.addRow(row.data());
}

}  // namespace

TiffHead ReadTiffHead(const Reading& reading) {
    Client client{reading};
    const Tiff tiff = OpenTiff(client);
    const RgbaReader rgba(tiff.get());
    TiffHead head;
    head.pixels = rgba.size();
    if (head.pixels.isEmpty()) throw Error("The picture's header does not decode");
    const std::int64_t pixels = std::int64_t{head.pixels.width()} * head.pixels.height();
    const std::int64_t chunks =
        TIFFIsTiled(tiff.get()) ? TIFFNumberOfTiles(tiff.get()) : TIFFNumberOfStrips(tiff.get());
    if (ClaimsFarMorePixelsThanItsBytes(pixels, reading.size()) ||
        chunks > kFreeChunks + reading.size() / kFileBytesPerChunk)
        throw Error("The TIFF's data is far too short for its picture");
    if (LibraryBytes(tiff.get()) > kMaxLibraryBytes) throw Error("The TIFF is too large to decode");
    head.orientation = rgba.orientation();
    const std::int64_t rowBytes = std::int64_t{head.pixels.width()} * 4;
    const auto withinBand = [&](std::int64_t rows) {
        return static_cast<int>(
            std::clamp<std::int64_t>(std::min(rows, kMaxBandBytes / rowBytes), 1, head.pixels.height()));
    };
    head.chunkRows = withinBand(ChunkRows(tiff.get(), head.pixels.height()));
    head.bandRows = withinBand((kBandPixels / head.pixels.width() + head.chunkRows) / head.chunkRows * head.chunkRows);
    std::uint32_t profileBytes = 0;
    void* profile = nullptr;
    if (TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &profileBytes, &profile) && profile != nullptr)
        head.iccProfile = QByteArray(static_cast<const char*>(profile), static_cast<qsizetype>(profileBytes));
    return head;
}

QImage DecodeTiff(const Reading& reading, const TiffHead& head, QSize target, const std::stop_token& stop) {
    Client client{reading};
    const Tiff tiff = OpenTiff(client);
    RgbaReader rgba(tiff.get());
    if (rgba.size() != head.pixels) throw Error("The picture file has changed since it was loaded");
    RowShrinker shrinker(head.pixels, target,
                         rgba.alpha() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(head.pixels.width()) * head.bandRows);
    std::vector<QRgb> row(static_cast<std::size_t>(head.pixels.width()));
    // A band that does not decode is read again a strip (or row of tiles)
    // at a time, up to the one that fails.
    int step = head.bandRows;
    for (int top = 0; top < head.pixels.height(); top += step) {
        if (stop.stop_requested()) return {};
        const int rows = std::min(step, head.pixels.height() - top);
        if (!rgba.read(top, rows, raster)) {
            if (step == head.chunkRows) break;
            step = head.chunkRows;
            top -= step;
            continue;
        }
        for (int y = 0; y < rows; ++y) AddRow(shrinker, raster.data() + static_cast<std::size_t>(y) * row.size(), row);
    }
    if (shrinker.rowsIn() == 0) throw Error("The TIFF's pixels do not decode");
    shrinker.endEarly();
    QImage image = shrinker.result();
    TagWithIccProfile(image, head.iccProfile);
    return image;
}

}  // namespace platform::formats
