#pragma once

#include <QString>

namespace platform {

// folder + "\" + name, or folder + name when the folder already ends with "\"
// (a drive root such as "C:\").
QString JoinPath(const QString& folder, const QString& name);

// The drive of a Windows path in lower case ("c:"), or "" when it names none.
QString DriveOfPath(const QString& path);

}  // namespace platform
