/*
 * Works on Windows paths as plain text, without asking the file system.
 */
#include "platform/core/paths.h"

namespace platform {

QString JoinPath(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('\\'))) return folder + name;
    return folder + QLatin1Char('\\') + name;
}

QString DriveOfPath(const QString& path) {
    // The size test comes first, so neither at() reads past the end.
    if (path.size() < 2 || path.at(1) != QLatin1Char(':') || !path.at(0).isLetter()) return {};
    return path.left(2).toLower();
}

}  // namespace platform
