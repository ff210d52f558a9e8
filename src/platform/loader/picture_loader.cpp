#include "platform/loader/picture_loader.h"

#include "platform/core/error.h"
#include "platform/metafile/metafile.h"
#include "platform/picture/bitmap_picture.h"
#include "platform/picture/heif_picture.h"
#include "platform/picture/icon_picture.h"
#include "platform/picture/image_picture.h"
#include "platform/picture/jpeg_picture.h"
#include "platform/picture/jxl_picture.h"
#include "platform/picture/orientation.h"
#include "platform/picture/reader_picture.h"
#include "platform/loader/picture_kind.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr qint64 kMaxFileBytes = qint64{1} << 30;

// O_NONBLOCK: a named pipe put in a picture's place must not stall the
// open; only a regular file is read.
QByteArray ReadWholeFile(const QString& hostPath) {
    const int fd = ::open(QFile::encodeName(hostPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw Error("The picture file cannot be opened");
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Error("The picture file cannot be opened");
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) throw Error("The picture file is not a file");
    const qint64 size = file.size();
    if (size > kMaxFileBytes) throw Error("The picture file is too large");
    QByteArray bytes = file.read(size);  // what was there when measured, however the file changes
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
    case PictureKind::Jpeg: return Upright(LoadJpegPicture(bytes), JpegOrientation(BytesOf(bytes)));
    case PictureKind::Metafile: return LoadMetafile(bytes);
    case PictureKind::Png: return LoadPngPicture(bytes);
    case PictureKind::Webp: return LoadWebpPicture(bytes);
    case PictureKind::Tiff: return LoadTiffPicture(bytes);
    case PictureKind::Heif: return LoadHeifPicture(bytes);
    case PictureKind::Jxl: return LoadJxlPicture(bytes);
    case PictureKind::Unknown: break;
    }
    throw Error("The file is not a picture of a kind this program reads");
}

}  // namespace platform
