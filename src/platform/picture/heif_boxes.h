#pragma once

#include "platform/picture/picture_source.h"

#include <QSize>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

// What a HEIF's (or AVIF's) own boxes say of its images, read before a
// library sees the file: libheif takes a grid's stated size, and a file of
// many items or tiles, whatever it costs.
struct HeifLayout {
    std::size_t items = 0;
    std::size_t thumbnails = 0;  // references from a thumbnail to its image
    std::size_t mostParts = 0;   // the most items one derived image (grid, overlay) is made of
    // Whether every derived image is made of items of kinds the decoder
    // knows (libheif 1.15 aborts on others), in the file's one meta box.
    bool partsResolve = true;
    std::int64_t longestSide = 0;  // of any image item's stated size, or the primary grid's
    // The most pixels any item but the primary states: a tile, a layer or a
    // thumbnail, each of which libheif decodes whole when it uses it.
    std::int64_t largestPart = 0;
    std::optional<QSize> primaryGrid;  // the primary image's output size when it is a grid
    bool primaryIsOverlay = false;
};

// Reads the file's top-level boxes and its meta box (within a bound) through
// the reading; raises Error when they cannot be read.
HeifLayout ReadHeifLayout(PictureSource::Reading& reading);

}  // namespace platform
