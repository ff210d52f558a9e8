#pragma once

#include <QByteArray>

namespace platform {

enum class PictureKind { Unknown, Bitmap, HeaderlessDib, Icon, Gif, Jpeg, Metafile, Png, Webp, Tiff, Heif, Jxl };

// The kind of picture these bytes hold, judged by content alone.
PictureKind SniffPicture(const QByteArray& bytes);

}  // namespace platform
