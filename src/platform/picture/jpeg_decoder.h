#pragma once

#include "platform/picture/picture_source.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <stop_token>

namespace platform {

// What a JPEG's markers tell, read up to its first scan and no further.
struct JpegHeader {
    QSize pixels;
    std::int64_t blocks = 0;       // 8 x 8 blocks of every component
    std::int64_t headerBytes = 0;  // the segments before the first scan's data
    std::int64_t dataBytes = 0;    // the file's bytes from the first scan's data on
    // Bytes the decoder holds at once whatever the output size: the whole
    // image's coefficients for progressive files and for sequential ones that
    // send their components in separate scans, else 0.
    std::int64_t wholeImageBytes = 0;
};

// Raises Error when the header does not decode.
JpegHeader ReadJpegHeader(PictureSource::Reading& reading);

// Whether a file of this header can hold its picture and be decoded within
// `memoryBound`; raises Error with the reason when not. Every complete JPEG
// codes at least a bit per block, and a file holding the whole image's
// coefficients must be a fair fraction of their size.
void CheckJpegPlausible(const JpegHeader& header, std::int64_t memoryBound);

// The largest coefficient buffer a decode may hold: a share of the machine's memory.
std::int64_t JpegMemoryBound();

// Decodes scaled in the transform to no less than `target` each way where the
// picture allows, shrinking the rows as they come to less than twice it.
// A file that ends early is drawn as far as it goes. Raises Error when the
// data does not decode, ends before it gives a row, or costs far more work
// than its size justifies; a null image when the stop is requested.
QImage DecodeJpeg(PictureSource::Reading& reading, QSize target, const std::stop_token& stop);

// The size a decode at `eighths` / 8 gives.
QSize JpegScaledSize(QSize natural, unsigned eighths);

// The pixels of `region` of the picture decoded at `eighths` / 8 of its size,
// exactly as a whole decode at that scale gives them there, for a zoomed view:
// only the region's columns are transformed, the rows above it are read but
// not transformed, and nothing below it is read. Raises Error as DecodeJpeg
// does, and when the region is not inside the scaled picture.
QImage DecodeJpegRegion(PictureSource::Reading& reading, unsigned eighths, QRect region, const std::stop_token& stop);

}  // namespace platform
