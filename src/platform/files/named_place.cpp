/*
 * Turns a host path or a file: address into a folder as the drive table writes it, plus a file
 * name that is empty when the path names a folder. The address is unwrapped first, then the path
 * is made absolute, looked up, checked for access and translated. Failures raise Error quoting the
 * path as it was given, not the one worked out from it.
 */
#include "platform/files/named_place.h"

#include "platform/core/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

[[noreturn]] void Refuse(const QString& path, const QString& reason) {
    throw Error(QStringLiteral("Cannot open \"%1\": %2.").arg(path, reason).toStdString());
}

// Call it straight after the failed call, before anything else can overwrite errno.
[[noreturn]] void RefuseForErrno(const QString& path) { Refuse(path, QString::fromLocal8Bit(std::strerror(errno))); }

QString HostPathOf(const QString& path) {
    if (!path.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) return path;
    const QUrl url(path);
    const bool local = url.isValid() && url.isLocalFile() && (url.host().isEmpty() || url.host() == u"localhost");
    if (!local || url.path().isEmpty()) Refuse(path, QStringLiteral("it is not the address of a local file"));
    return url.path();
}

// Asked as the folders will be read: with the effective ids.
void RequireAccess(const QString& shown, const QString& hostPath, int mode) {
    if (faccessat(AT_FDCWD, QFile::encodeName(hostPath).constData(), mode, AT_EACCESS) != 0) RefuseForErrno(shown);
}

QString WindowsPathOf(const DriveTable& drives, const QString& shown, const QString& hostFolder) {
    const QString folder = drives.fromHost(hostFolder);
    if (folder.isEmpty()) Refuse(shown, QStringLiteral("a name in it holds \"\\\", which the folder list cannot show"));
    return folder;
}

}  // namespace

NamedPlace FindNamedPlace(const DriveTable& drives, const QString& path) {
    if (path.isEmpty()) Refuse(path, QStringLiteral("the path is empty"));
    const QFileInfo host(QDir::current(), HostPathOf(path));
    const QString hostPath = QDir::cleanPath(host.absoluteFilePath());
    struct stat info {};
    // stat follows links, so a link to a folder is treated as a folder.
    if (stat(QFile::encodeName(hostPath).constData(), &info) != 0) RefuseForErrno(path);
    if (S_ISDIR(info.st_mode)) {
        RequireAccess(path, hostPath, R_OK | X_OK);
        return {WindowsPathOf(drives, path, hostPath), QString()};
    }
    const QString hostFolder = QFileInfo(hostPath).path();
    RequireAccess(path, hostPath, R_OK);
    // The result names this folder too, so it must be listable even when the file itself can be
    // read.
    RequireAccess(path, hostFolder, R_OK | X_OK);
    return {WindowsPathOf(drives, path, hostFolder), QFileInfo(hostPath).fileName()};
}

}  // namespace platform
