#pragma once

#include "platform/bytes/byte_reader.h"
#include "platform/picture_type/picture.h"

#include <QImage>
#include <QImageIOHandler>

namespace platform {

// How a picture's stored pixels turn to stand upright: Qt's flags, which map
// one to one onto the eight EXIF orientation values.
using Orientation = QImageIOHandler::Transformations;

// The orientation an EXIF value (1 to 8) stands for; any other value is upright.
Orientation FromExifOrientation(int value);

// The orientation tag of an EXIF block (the TIFF header and first directory
// that follow "Exif\0\0"); upright when there is none or it does not parse.
Orientation ExifOrientation(Bytes exif);

// A JPEG's orientation, from its first APP1 "Exif" segment before the first scan.
Orientation JpegOrientation(Bytes jpeg);

bool SwapsSides(Orientation orientation);

// The stored image turned upright.
QImage TurnUpright(const QImage& stored, Orientation orientation);

// The stored picture shown upright: its natural size and its renders are those
// of the turned picture. A render asks the stored picture for the turned size
// and turns only that result, so the scaled decode stays as fast as upright.
PicturePtr Upright(PicturePtr stored, Orientation orientation);

}  // namespace platform
