#pragma once

#include "platform/picture_type/picture.h"

#include <QByteArray>
#include <QString>

namespace platform {

// Reads a BMP, DIB, RLE, GIF, JPEG, ICO, CUR, WMF, EMF, PNG, WebP, TIFF,
// HEIC/HEIF, AVIF or JPEG XL picture from a host path, choosing the decoder by
// content, not by name; photos are shown upright. Anything else, or
// content that does not decode, raises platform::Error.
PicturePtr LoadPicture(const QString& hostPath);

// The same for a file's bytes already in memory.
PicturePtr LoadPictureBytes(const QByteArray& bytes);

}  // namespace platform
