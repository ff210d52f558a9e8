/*
 * Builds the drive list: the root as c:, then the sub-folders of each media parent. The letter
 * runs on from one parent to the next, so a new folder under an early parent shifts the drives
 * after it.
 */
#include "platform/files/host_drives.h"

#include "platform/core/error.h"
#include "platform/files/folder_reader.h"

namespace platform {

namespace {

QStringList MountPoints(const QString& parent) {
    try {
        QStringList names = ReadFolder(parent, EntryKind::Folder, [](const QString&) { return true; });
        SortNames(names);
        return names;
    } catch (const Error&) {
        return {};  // no such media folder on this host
    }
}

}  // namespace

std::vector<DriveInfo> FindDrives(const QString& root, const QStringList& mediaParents) {
    std::vector<DriveInfo> drives{{QStringLiteral("c:"), root, QString()}};
    char16_t letter = u'd';
    for (const QString& parent : mediaParents) {
        for (const QString& name : MountPoints(parent)) {
            // After z: is given out, the next folder ends the whole search, later parents
            // included.
            if (letter > u'z') return drives;
            drives.push_back({QString(QChar(letter++)) + u':', parent + u'/' + name, name});
        }
    }
    return drives;
}

}  // namespace platform
