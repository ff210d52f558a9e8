#include "platform/core/event_guard.h"

#include <QLoggingCategory>

#include <exception>

namespace platform {
namespace {

Q_LOGGING_CATEGORY(lcEvents, "quorvane.events")

}  // namespace

void RunFromEventLoop(const char* what, const std::function<void()>& code) {
    try {
        code();
    } catch (const std::exception& error) { qCWarning(lcEvents, "%s failed: %s", what, error.what()); } catch (...) {
        qCWarning(lcEvents, "%s failed with an exception of unknown type", what);
    }
}

}  // namespace platform
