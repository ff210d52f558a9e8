#pragma once

#include "platform/picture_type/picture.h"

#include <QIcon>
#include <QImage>
#include <QSize>

namespace artwork {

enum class Id {
    AppIcon,
    Logo,
    About,
    Cancel,
    Speed,
    Run,
    Pause,
    Play,
    Copy,
    OpenFolder,
    FullScreen,
    Edit,
    ErrorPicture,
    HandMarker,
    SpeedDialogIcon,
    CopyDialogIcon,
    CopyFolderPicture,
    AboutDialogIcon,
    HomePageButton,
    ProductPicture
};

// The picture at 2x with devicePixelRatio 2, so its device-independent size is the design size.
QImage Image(Id id);
// A window icon with all sizes available; the same icon on every call.
QIcon Icon(Id id);
// Design size in pixels (e.g. Run -> 14 x 16).
QSize DesignSize(Id id);
// The picture as the controls show it: natural size the design size, drawn
// sharp at 1x and 2x from the file of each, decoded when first drawn.
platform::PicturePtr Picture(Id id);

}  // namespace artwork
