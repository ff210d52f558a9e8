#pragma once

#include "platform/bytes/byte_reader.h"

#include <QImage>

namespace platform {

// The picture a GIF shows before its animation starts: every image block up
// to and including the first one that is followed by a delay (or the last),
// composited on the logical screen by the GIF89a disposal and transparency
// rules. Areas no block covers are transparent. A screen or first image with
// no area, or a file with no image at all, gives a 1 x 1 picture of the
// background colour. Raises Error on a file that ends before that picture is
// whole, or whose screen exceeds the memory bound (before allocating it).
QImage DecodeGif(Bytes bytes);

}  // namespace platform
