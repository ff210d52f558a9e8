#include "platform/loader/picture_loader.h"

#include "platform/core/error.h"
#include "platform/loader/picture_kind.h"
#include "platform/metafile/metafile.h"
#include "platform/picture/bitmap_picture.h"
#include "platform/picture/heif_picture.h"
#include "platform/picture/icon_picture.h"
#include "platform/picture/image_picture.h"
#include "platform/picture/jpeg_picture.h"
#include "platform/picture/jxl_picture.h"
#include "platform/picture/picture_source.h"
#include "platform/picture/png_picture.h"
#include "platform/picture/tiff_picture.h"
#include "platform/picture/webp_picture.h"

namespace platform {
namespace {

constexpr char kNotAPicture[] = "The file is not a picture of a kind this program reads";
constexpr std::int64_t kMaxWholeFileBytes = std::int64_t{1} << 30;
// Enough for every kind to be known by its first bytes (an icon by its
// directory's header).
constexpr std::int64_t kHeadBytes = 4096;

// The kinds decoded whole at load, from their bytes in memory.
PicturePtr LoadWholePicture(const QByteArray& bytes, const std::stop_token& stop) {
    switch (SniffPicture(bytes)) {
    case PictureKind::HeaderlessDib: {
        const PictureSource inMemory = PictureSource::FromBytes(bytes);
        PictureSource::Reading reading = inMemory.open();
        return LoadBitmapPicture(inMemory, reading, false);
    }
    case PictureKind::Icon: return LoadIconPicture(bytes, stop);
    case PictureKind::Gif: return LoadGifPicture(bytes);
    case PictureKind::Metafile: return LoadMetafile(bytes);
    case PictureKind::Bitmap:
    case PictureKind::Jpeg:
    case PictureKind::Png:
    case PictureKind::Tiff:
    case PictureKind::Heif:
    case PictureKind::Jxl:
    case PictureKind::Webp:
    case PictureKind::Unknown: break;
    }
    throw Error(kNotAPicture, Cause::UnknownKind);
}

// A BMP, a JPEG, a PNG, a TIFF, a HEIF, a JPEG XL and a WebP are known by
// their first bytes and read from their source at each render; the other
// kinds are read whole, within a bound, once their first bytes say they may
// be one of them: a large file of another kind (a video named as a photo) is
// never read.
PicturePtr LoadFrom(const PictureSource& source, const std::stop_token& stop) {
    PictureSource::Reading reading = source.open();
    QByteArray head(kHeadBytes, Qt::Uninitialized);
    head.resize(static_cast<qsizetype>(reading.read(0, head.data(), kHeadBytes)));
    const PictureKind kind = SniffPicture(head);
    switch (kind) {
    case PictureKind::Bitmap: return LoadBitmapPicture(source, reading, true);
    case PictureKind::Jpeg: return LoadJpegPicture(source, reading);
    case PictureKind::Png: return LoadPngPicture(source, reading);
    case PictureKind::Tiff: return LoadTiffPicture(source, reading);
    case PictureKind::Heif: return LoadHeifPicture(source, reading, stop);
    case PictureKind::Jxl: return LoadJxlPicture(source);
    case PictureKind::Webp: return LoadWebpPicture(source, reading);
    default: break;
    }
    if (kind == PictureKind::Unknown && !StartsLikeIcon(BytesOf(head))) throw Error(kNotAPicture, Cause::UnknownKind);
    if (source.size() > kMaxWholeFileBytes) {
        throw Error("a file of " + std::to_string(source.size() >> 20) + " MiB, beyond the " +
                        std::to_string(kMaxWholeFileBytes >> 20) + " MiB this program reads of this kind",
                    Cause::TooLarge);
    }
    return LoadWholePicture(reading.readAll(), stop);
}

}  // namespace

PicturePtr LoadPicture(const QString& hostPath, const std::stop_token& stop) {
    return LoadFrom(PictureSource::OpenFile(hostPath), stop);
}

PicturePtr LoadPictureBytes(const QByteArray& bytes) { return LoadFrom(PictureSource::FromBytes(bytes), {}); }

}  // namespace platform
