#pragma once

#include "platform/picture/picture.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

// Reads a BMP, DIB, RLE, GIF, JPEG, ICO, CUR, WMF or EMF picture from a host
// path, choosing the decoder by content, not by name. Anything else, or
// content that does not decode, raises platform::Error.
PicturePtr LoadPicture(const QString& hostPath);

// The same for a file's bytes already in memory.
PicturePtr LoadPictureBytes(const QByteArray& bytes);

// A picture of an image already in memory (the program's own artwork). Its
// natural size is the image's size in device-independent pixels, so a 2x
// image of a 16 x 16 icon measures 240 x 240 twips and draws sharp at 2x.
PicturePtr PictureFromImage(const QImage& image);

}  // namespace platform
