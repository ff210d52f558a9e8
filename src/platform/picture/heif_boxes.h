#pragma once

#include "platform/bytes/byte_reader.h"

#include <QSize>

#include <optional>

namespace platform {

// The output size a HEIF's primary image states when it is a grid of tiles,
// read from the file's own boxes (pitm, iinf, iloc and the grid's data);
// nothing when the primary image is no grid or the boxes cannot be read.
// libheif allocates a grid at that size whatever the image's 'ispe' says.
std::optional<QSize> PrimaryGridSize(Bytes file);

// Whether every image the file derives from others (grids, identities,
// overlays) is made of items of kinds the decoder knows.
bool DerivedImagesResolve(Bytes file);

}  // namespace platform
