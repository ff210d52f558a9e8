#pragma once

#include "platform/files/drive_table.h"

#include <QString>

namespace platform {

// Where a path given from outside (the command line, a file manager) leads.
struct NamedPlace {
    QString folder;    // Windows path of the folder to show
    QString fileName;  // the file in it to preview, "" for a folder
};

// Finds the place a path names: a host path, absolute or relative to the
// process's folder, or a file:// URI. Symbolic links are kept as named, so a
// link to a picture is shown in the link's folder. Raises Error with a message
// for the user when the path does not exist, cannot be read, or cannot be
// carried in a Windows path.
NamedPlace FindNamedPlace(const DriveTable& drives, const QString& path);

}  // namespace platform
