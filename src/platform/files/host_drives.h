#pragma once

#include "platform/files/drive_table.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace platform {

// "c:" on `root`, then one drive per folder found in each of `mediaParents`
// (in that order, each sorted by name) that `counts` accepts (every one
// without it), lettered from "d:" up to "z:" and labelled with the folder's
// name. A parent that cannot be read adds nothing.
std::vector<DriveInfo> FindDrives(const QString& root, const QStringList& mediaParents,
                                  const std::function<bool(const QString& hostFolder)>& counts = {});

// The mount points a mountinfo file (as /proc/self/mountinfo) lists.
QSet<QString> MountPoints(const QByteArray& mountInfo);

// The host's drives: "c:" on "/", then the media mounted right under
// /media/USER, /run/media/USER and /mnt (a folder left there unmounted is no
// drive).
std::vector<DriveInfo> HostDrives();

}  // namespace platform
