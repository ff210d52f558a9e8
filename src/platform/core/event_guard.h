#pragma once

#include <functional>

namespace platform {

// Runs code that Qt's event loop calls (a user's action, a completion of
// work): whatever it throws, of any type, goes no further than the log
// (category "quorvane.events"), as nothing may escape into Qt.
void RunFromEventLoop(const char* what, const std::function<void()>& code);

}  // namespace platform
