#pragma once

#include "platform/picture_type/picture.h"

#include <QByteArray>

namespace platform {

// Whether these first bytes of a file start a WMF (placeable or plain) or an EMF.
bool LooksLikeMetafile(const QByteArray& head);

// Parses a WMF or EMF held in memory into a picture that plays its records at
// any size. A metafile without a usable size, or that is not one, raises
// platform::Error; a damaged record draws less, never reads out of bounds.
PicturePtr LoadMetafile(const QByteArray& bytes);

}  // namespace platform
