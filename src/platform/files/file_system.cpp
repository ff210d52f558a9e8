#include "platform/files/file_system.h"

#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/files/host_copy.h"
#include "platform/files/wildcard.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

namespace platform {

namespace {

struct stat StatOrFail(const QString& hostPath, const QString& path) {
    struct stat info {};
    if (stat(QFile::encodeName(hostPath).constData(), &info) != 0) throw Error("File not found: " + path.toStdString());
    return info;
}

}  // namespace

bool MatchesPattern(const QString& name, const QString& pattern) { return WildcardPattern(pattern).matches(name); }

std::int64_t FileSystem::FileLen(const QString& path) const {
    const struct stat info = StatOrFail(drives_.fileToHost(path), path);
    if (!S_ISREG(info.st_mode)) throw Error("Not a file: " + path.toStdString());
    return info.st_size;
}

QString FileSystem::FileDateTime(const QString& path) const {
    const struct stat info = StatOrFail(drives_.fileToHost(path), path);
    return DateTimeText(QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec));
}

void FileSystem::FileCopy(const QString& source, const QString& destination) const {
    CopyHostFile(drives_.fileToHost(source), drives_.fileToHost(destination));
}

void FileSystem::MoveToTrash(const QString& path) const {
    QFile file(drives_.fileToHost(path));
    if (!file.moveToTrash()) throw Error("Cannot move to the trash: " + file.errorString().toStdString());
}

bool FileSystem::CanList(const QString& folder) const {
    try {
        return snapshots_.Readable(drives_.toHost(folder));
    } catch (const Error&) {
        return false;  // no such drive
    }
}

QStringList FileSystem::SubFolders(const QString& folder) const { return snapshots_.Folders(drives_.toHost(folder)); }

QStringList FileSystem::Files(const QString& folder, const QString& pattern) const {
    return snapshots_.Files(drives_.toHost(folder), pattern);
}

QString FileSystem::AppPath() const {
    const QString hostFolder = QCoreApplication::applicationDirPath();
    const QString path = drives_.fromHost(hostFolder);
    if (path.isEmpty()) throw Error("The program's folder is on no drive: " + hostFolder.toStdString());
    return path;
}

}  // namespace platform
