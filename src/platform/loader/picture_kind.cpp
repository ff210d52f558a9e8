#include "platform/loader/picture_kind.h"

#include "platform/bytes/byte_reader.h"
#include "platform/dib/dib_header.h"
#include "platform/metafile/metafile.h"
#include "platform/picture/icon_picture.h"

namespace platform {

PictureKind SniffPicture(const QByteArray& bytes) {
    const Bytes view = BytesOf(bytes);
    if (StartsWith(view, "BM")) return PictureKind::Bitmap;
    if (StartsWith(view, "GIF87a") || StartsWith(view, "GIF89a")) return PictureKind::Gif;
    if (StartsWith(view, "\xFF\xD8\xFF")) return PictureKind::Jpeg;
    if (LooksLikeIcon(view)) return PictureKind::Icon;
    if (LooksLikeHeaderlessDib(view)) return PictureKind::HeaderlessDib;
    if (LooksLikeMetafile(bytes)) return PictureKind::Metafile;
    return PictureKind::Unknown;
}

}  // namespace platform
