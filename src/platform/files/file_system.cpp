#include "platform/files/file_system.h"

#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/core/paths.h"
#include "platform/files/host_copy.h"
#include "platform/files/wildcard.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Follows links, so a link reports its target. `path` is used only for the message, which thus
// shows the caller's spelling and not the host's.
struct stat StatOrFail(const QString& hostPath, const QString& path) {
    struct stat info {};
    if (stat(QFile::encodeName(hostPath).constData(), &info) != 0) throw Error("File not found: " + path.toStdString());
    return info;
}

}  // namespace

bool MatchesPattern(const QString& name, const QString& pattern) { return WildcardPattern(pattern).matches(name); }

std::int64_t FileSystem::FileLen(const QString& path) const {
    const struct stat info = StatOrFail(drives_.fileToHost(path), path);
    // Folders are refused here, whereas FileDateTime() accepts them.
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

namespace {

// Where a trash keeps its files: Trash/files in the data folder, or on another
// drive .Trash-UID/files or .Trash/UID/files at its top.
bool InATrash(const QString& trashed) {
    const QFileInfo info(trashed);
    QDir files = info.dir();
    if (!info.isAbsolute() || files.dirName() != QStringLiteral("files") || !files.cdUp()) return false;
    const QString trash = files.dirName();
    const QString uid = QString::number(getuid());
    return trash == QStringLiteral("Trash") || trash == QStringLiteral(".Trash-") + uid ||
           (trash == uid && files.cdUp() && files.dirName() == QStringLiteral(".Trash"));
}

}  // namespace

void FileSystem::MoveToTrash(const QString& path) const {
    const QString host = drives_.fileToHost(path);
    // Qt makes the trash only inside a data folder that exists already.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QFile file(host);
    if (!file.moveToTrash()) throw Error("Cannot move to the trash: " + file.errorString().toStdString());
    if (InATrash(file.fileName())) return;
    // Finding no trash, Qt 6.4 makes one in the current folder (the one
    // browsed) and says it succeeded: the file goes back where it was.
    const QFileInfo stray(file.fileName());
    const QString strayTrash = QFileInfo(stray.absolutePath()).absolutePath();
    QFile::rename(stray.absoluteFilePath(), host);
    QFile::remove(strayTrash + QStringLiteral("/info/") + stray.fileName() + QStringLiteral(".trashinfo"));
    for (const char* folder : {"files", "info"}) QDir(strayTrash).rmdir(QString::fromLatin1(folder));
    throw Error("There is no trash to move the file to");
}

bool FileSystem::CanList(const QString& folder) const {
    try {
        // An unreadable folder comes back as false; the exception to catch is the one toHost()
        // raises.
        return snapshots_.Readable(drives_.toHost(folder));
    } catch (const Error&) {
        return false;  // no such drive
    }
}

QStringList FileSystem::SubFolders(const QString& folder) const { return snapshots_.Folders(drives_.toHost(folder)); }

QStringList FileSystem::Files(const QString& folder, const QString& pattern) const {
    return snapshots_.Files(drives_.toHost(folder), pattern);
}

Error FileSystem::Explained(const QString& path, const Error& error) const {
    if (error.cause() != Cause::Deleted && error.cause() != Cause::Other) return error;
    bool ready = false;
    try {
        ready = drives_.isReady(DriveOfPath(drives_.absolute(path)));
    } catch (const Error&) {}  // no such drive
    return ready ? error : Error(error.what(), Cause::DriveGone);
}

QString FileSystem::AppPath() const {
    const QString hostFolder = QCoreApplication::applicationDirPath();
    const QString path = drives_.fromHost(hostFolder);
    if (path.isEmpty()) throw Error("The program's folder is on no drive: " + hostFolder.toStdString());
    return path;
}

}  // namespace platform
