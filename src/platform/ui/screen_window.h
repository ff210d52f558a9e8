#pragma once

#include "platform/ui/form.h"

#include <functional>

namespace platform {

// Puts a form in the full-screen state on the primary screen's top-left
// corner. Without a window manager the state alone leaves a window where and
// as large as it was, so it is placed there too (its size is the form's to set).
void CoverScreen(Form& form);

// Runs `action` when Escape is pressed anywhere in the form, so that a
// keyboard user is never shut in a window without a close box.
void OnEscape(Form& form, std::function<void()> action);

}  // namespace platform
