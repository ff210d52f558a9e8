#pragma once

#include "platform/files/drive_table.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

// "c:" on `root`, then one drive per folder found in each of `mediaParents`
// (in that order, each sorted by name), lettered from "d:" up to "z:" and
// labelled with the folder's name. A parent that cannot be read adds nothing.
std::vector<DriveInfo> FindDrives(const QString& root, const QStringList& mediaParents);

}  // namespace platform
