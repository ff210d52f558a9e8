#pragma once

#include <QString>

namespace app {

// The title of a message box that names none.
inline const QString kApplicationTitle = QStringLiteral("Quorvane Preview 1.0");

}  // namespace app
