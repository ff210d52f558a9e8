#pragma once

#include <QIcon>

namespace platform {

// The drive and folder marks of the drive and folder lists, drawn as shapes
// so they stay sharp at any pixel density.
QIcon DriveIcon();
QIcon OpenFolderIcon();
QIcon ClosedFolderIcon();

}  // namespace platform
