#include "platform/core/error.h"

#include "platform/core/log.h"

#include <cerrno>
#include <cstring>

namespace platform {

Q_LOGGING_CATEGORY(lcPicture, "quorvane.picture", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCopy, "quorvane.copy", QtWarningMsg)

Cause CauseOfErrno(int error, Access access) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return Cause::Deleted;
    case EACCES:
    case EPERM:
    case EROFS: return access == Access::Read ? Cause::NoPermission : Cause::NotWritable;
    case ENOSPC:
    case EDQUOT: return Cause::DiskFull;
    case EIO:
    case ENODEV:
    case ENXIO:
    case ESTALE:
    case ENOTCONN:
    case ENOMEDIUM:
    case EHOSTDOWN:
    case ESHUTDOWN: return Cause::DriveGone;
    default: return Cause::Other;
    }
}

Error ErrnoError(const std::string& what, int error, Access access) {
    return Error(what + ": " + std::strerror(error), CauseOfErrno(error, access));
}

Error TooLargeError(std::int64_t width, std::int64_t height, std::int64_t maxBytes) {
    return Error(std::to_string(width) + " x " + std::to_string(height) + " pixels, beyond the " +
                     std::to_string(maxBytes >> 20) + " MiB a picture may take to decode",
                 Cause::TooLarge);
}

namespace {

QString CauseText(const Error& error) {
    const QString what = QString::fromStdString(error.what());
    switch (error.cause()) {
    case Cause::CutShort: return QStringLiteral("the file is cut short, it ends before its picture does");
    case Cause::Changed: return QStringLiteral("the file has changed since it was listed");
    case Cause::Deleted: return QStringLiteral("the file has been deleted or renamed since it was listed");
    case Cause::DriveGone: return QStringLiteral("the drive it is on is gone (unplugged or disconnected)");
    case Cause::NoPermission: return QStringLiteral("you have no permission to read it");
    case Cause::TooLarge: return QStringLiteral("too large to read, ") + what;
    case Cause::UnknownKind: return QStringLiteral("not a kind of picture this program reads");
    case Cause::SameFile: return QStringLiteral("the folder is the one it is in, and a file cannot replace itself");
    case Cause::NotWritable: return QStringLiteral("you have no permission to write in that folder");
    case Cause::ReadOnlyTarget: return QStringLiteral("the file of that name in that folder is read-only");
    case Cause::DiskFull: return QStringLiteral("the disk is full");
    case Cause::Cancelled: return QStringLiteral("cancelled");
    case Cause::Other: break;
    }
    return what;
}

}  // namespace

QString CauseLine(const QString& fileName, const Error& error) {
    const QString text = CauseText(error);
    return fileName + QStringLiteral(": ") + text + (text.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."));
}

}  // namespace platform
