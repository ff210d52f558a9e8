/*
 * Loads a picture by sniffing the kind of its bytes and calling that kind's loader. The path form
 * reads the whole file into memory first and then goes the same way as the bytes form.
 */
#include "platform/picture/picture_loader.h"

#include "platform/core/error.h"
#include "platform/metafile/metafile.h"
#include "platform/picture/bitmap_picture.h"
#include "platform/picture/icon_picture.h"
#include "platform/picture/image_picture.h"
#include "platform/picture/jpeg_picture.h"
#include "platform/picture/picture_kind.h"

#include <QFile>

namespace platform {
namespace {

constexpr qint64 kMaxFileBytes = qint64{1} << 30;

QByteArray ReadWholeFile(const QString& hostPath) {
    QFile file(hostPath);
    if (!file.open(QIODevice::ReadOnly)) throw Error("The picture file cannot be opened");
    const qint64 size = file.size();
    // Checked before the read, so that an oversized file is turned away without allocating for it;
    // exactly 1 GiB still passes.
    if (size > kMaxFileBytes) throw Error("The picture file is too large");
    QByteArray bytes = file.read(size);  // what was there when measured, however the file changes
    // Bytes added since the measurement are left out by the read; a file that shrank gives fewer
    // and fails here.
    if (bytes.size() != size) throw Error("The picture file cannot be read");
    return bytes;
}

}  // namespace

PicturePtr LoadPicture(const QString& hostPath) { return LoadPictureBytes(ReadWholeFile(hostPath)); }

PicturePtr LoadPictureBytes(const QByteArray& bytes) {
    switch (SniffPicture(bytes)) {
    case PictureKind::Bitmap: return LoadBitmapPicture(bytes, true);
    case PictureKind::HeaderlessDib: return LoadBitmapPicture(bytes, false);
    case PictureKind::Icon: return LoadIconPicture(bytes);
    case PictureKind::Gif: return LoadGifPicture(bytes);
    case PictureKind::Jpeg: return LoadJpegPicture(bytes);
    case PictureKind::Metafile: return LoadMetafile(bytes);
    case PictureKind::Unknown: break;
    }
    throw Error("The file is not a picture of a kind this program reads");
}

}  // namespace platform
