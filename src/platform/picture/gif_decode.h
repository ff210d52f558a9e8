#pragma once

#include "platform/bytes/byte_reader.h"

#include <QImage>

#include <stop_token>

namespace platform {

// The picture a GIF shows before its animation starts: every image block up
// to and including the first one that is followed by a delay (or the last),
// composited on the logical screen by the GIF89a disposal and transparency
// rules. Areas no block covers are transparent. A screen or first image with
// no area, or a file with no image at all, gives a 1 x 1 picture of the
// background colour.
class GifFirstFrame {
public:
    // Reads and checks the blocks; raises Error on a file that ends before
    // its first image, or whose screen exceeds the memory bound. The bytes
    // must outlive this.
    explicit GifFirstFrame(Bytes bytes);

    QSize size() const { return blank_ ? QSize(1, 1) : screen_; }

    // The picture shrunk by whole factors to no less than `target` each way
    // and less than twice it (whole at or above its size), each pixel the
    // average of its box; null once `stop` is requested. A file that ends
    // early shows what its data gives, transparent after it; raises Error
    // when that is not one row.
    QImage compose(QSize target, const std::stop_token& stop) const;

private:
    Bytes bytes_;
    QSize screen_;
    bool blank_ = false;
};

}  // namespace platform
