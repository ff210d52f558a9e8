#pragma once

#include <QLoggingCategory>

namespace platform {

// Failures nobody is shown (a slide that fails, a drawing that cannot be
// made) go to these, at the info level: QT_LOGGING_RULES="quorvane.*.info=true"
// shows them.
Q_DECLARE_LOGGING_CATEGORY(lcPicture)
Q_DECLARE_LOGGING_CATEGORY(lcCopy)

}  // namespace platform
