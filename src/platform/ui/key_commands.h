#pragma once

#include "platform/ui/form.h"

#include <QKeySequence>

#include <functional>
#include <vector>

namespace platform {

// A command of a window's keyboard: its key, when it applies (always, when
// empty) and what it runs.
struct KeyCommand {
    QKeySequence key;
    std::function<bool()> applies;
    std::function<void()> run;
};

// A key pressed anywhere in the form runs the first of these commands that is
// given that key and applies now; a key none takes goes to the focused control
// as usual. Held keys run their command once. Keypad Enter counts as Enter.
void AddKeyCommands(Form& form, std::vector<KeyCommand> commands);

// Whether the form's keyboard focus is on a button (Space and Enter press it).
bool FocusIsOnButton(const Form& form);
// Whether the form's keyboard focus is on the control.
bool HasFocus(const Control& control);

}  // namespace platform
