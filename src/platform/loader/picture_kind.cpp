#include "platform/loader/picture_kind.h"

#include "platform/bytes/byte_reader.h"
#include "platform/dib/dib_header.h"
#include "platform/metafile/metafile.h"
#include "platform/picture/heif_picture.h"
#include "platform/picture/icon_picture.h"
#include "platform/picture/jxl_picture.h"

#include <string_view>

namespace platform {

PictureKind SniffPicture(const QByteArray& bytes) {
    using namespace std::string_view_literals;
    const Bytes view = BytesOf(bytes);
    if (StartsWith(view, "BM")) return PictureKind::Bitmap;
    if (StartsWith(view, "GIF87a") || StartsWith(view, "GIF89a")) return PictureKind::Gif;
    if (StartsWith(view, "\xFF\xD8\xFF")) return PictureKind::Jpeg;
    if (StartsWith(view, "\x89PNG\r\n\x1a\n")) return PictureKind::Png;
    if (StartsWith(view, "RIFF") && StartsWith(Slice(view, 8), "WEBP")) return PictureKind::Webp;
    // Classic TIFF, then BigTIFF.
    if (StartsWith(view, "II*\0"sv) || StartsWith(view, "MM\0*"sv) || StartsWith(view, "II+\0"sv) ||
        StartsWith(view, "MM\0+"sv))
        return PictureKind::Tiff;
    if (LooksLikeHeif(view)) return PictureKind::Heif;
    if (LooksLikeJxl(view)) return PictureKind::Jxl;
    if (LooksLikeIcon(view)) return PictureKind::Icon;
    if (LooksLikeHeaderlessDib(view)) return PictureKind::HeaderlessDib;
    if (LooksLikeMetafile(bytes)) return PictureKind::Metafile;
    return PictureKind::Unknown;
}

}  // namespace platform
