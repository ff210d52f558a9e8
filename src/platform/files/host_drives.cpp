#include "platform/files/host_drives.h"

#include "platform/core/error.h"
#include "platform/files/folder_reader.h"

#include <QFile>

#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

QStringList MountFolders(const QString& parent) {
    try {
        QStringList names = ReadFolder(parent, EntryKind::Folder, [](const QString&) { return true; });
        SortNames(names);
        return names;
    } catch (const Error&) {
        return {};  // no such media folder on this host
    }
}

QString UserName() {
    const passwd* user = getpwuid(getuid());
    return user != nullptr ? QFile::decodeName(user->pw_name) : qEnvironmentVariable("USER");
}

// mountinfo writes a blank, tab, newline or backslash in a path as "\" and three octal digits.
QString Unescaped(const QByteArray& field) {
    QByteArray path;
    for (qsizetype i = 0; i < field.size(); ++i) {
        bool octal = false;
        const int code = field[i] == '\\' && i + 3 < field.size() ? field.mid(i + 1, 3).toInt(&octal, 8) : 0;
        if (octal) {
            path.append(static_cast<char>(code));
            i += 3;
        } else {
            path.append(field[i]);
        }
    }
    return QFile::decodeName(path);
}

}  // namespace

std::vector<DriveInfo> FindDrives(const QString& root, const QStringList& mediaParents,
                                  const std::function<bool(const QString& hostFolder)>& counts) {
    std::vector<DriveInfo> drives{{QStringLiteral("c:"), root, QString()}};
    char16_t letter = u'd';
    for (const QString& parent : mediaParents) {
        for (const QString& name : MountFolders(parent)) {
            const QString folder = parent + u'/' + name;
            if (counts && !counts(folder)) continue;
            if (letter > u'z') return drives;
            drives.push_back({QString(QChar(letter++)) + u':', folder, name});
        }
    }
    return drives;
}

// Each line: id, parent id, device, root, mount point, then more.
QSet<QString> MountPoints(const QByteArray& mountInfo) {
    QSet<QString> points;
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4) points.insert(Unescaped(fields[4]));
    }
    return points;
}

std::vector<DriveInfo> HostDrives() {
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    const QSet<QString> mounted = file.open(QIODevice::ReadOnly) ? MountPoints(file.readAll()) : QSet<QString>();
    const QString user = UserName();
    return FindDrives(QStringLiteral("/"), {"/media/" + user, "/run/media/" + user, QStringLiteral("/mnt")},
                      [&mounted](const QString& folder) { return mounted.contains(folder); });
}

}  // namespace platform
