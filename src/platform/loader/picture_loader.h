#pragma once

#include "platform/picture_type/picture.h"

#include <QByteArray>
#include <QString>

#include <stop_token>

namespace platform {

// Reads a BMP, DIB, RLE, GIF, JPEG, ICO, CUR, WMF, EMF, PNG, WebP, TIFF,
// HEIC/HEIF, AVIF or JPEG XL picture from a host path, choosing the decoder by
// content, not by name; photos are shown upright. Anything else, or
// content that does not decode, raises platform::Error. Once `stop` is
// requested the parse of a HEIF ends (its library's may take long).
PicturePtr LoadPicture(const QString& hostPath, const std::stop_token& stop = {});

// The same for a file's bytes already in memory.
PicturePtr LoadPictureBytes(const QByteArray& bytes);

}  // namespace platform
