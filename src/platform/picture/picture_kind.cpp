/*
 * Names a picture's kind from its content, taking the first test that matches. The short fixed
 * signatures go first, then the icon, headerless bitmap and metafile tests; bytes that match none
 * are Unknown, which the caller must handle.
 */
#include "platform/picture/picture_kind.h"

#include "platform/metafile/metafile.h"
#include "platform/picture/byte_view.h"
#include "platform/picture/dib_header.h"
#include "platform/picture/icon_picture.h"

namespace platform {

PictureKind SniffPicture(const QByteArray& bytes) {
    const ByteView view(bytes);
    if (view.startsWith("BM", 2)) return PictureKind::Bitmap;
    if (view.startsWith("GIF87a", 6) || view.startsWith("GIF89a", 6)) return PictureKind::Gif;
    if (view.startsWith("\xFF\xD8\xFF", 3)) return PictureKind::Jpeg;
    if (LooksLikeIcon(view)) return PictureKind::Icon;
    if (LooksLikeHeaderlessDib(view)) return PictureKind::HeaderlessDib;
    if (LooksLikeMetafile(bytes)) return PictureKind::Metafile;
    return PictureKind::Unknown;
}

}  // namespace platform
