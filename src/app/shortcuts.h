#pragma once

#include <functional>
#include <vector>

namespace platform {
class Control;
}

namespace app {

class Windows;

// A command of the main window's keyboard. Its key is named in the tool tip
// of each button of the same command.
struct Shortcut {
    const char* keys;                         // as QKeySequence reads them ("Ctrl+Shift+C")
    std::vector<platform::Control*> buttons;  // the toolbar's buttons of its command
    std::function<bool()> applies;            // empty: always
    std::function<void()> run;
};

// The main window's keyboard commands, in the order they are tried.
std::vector<Shortcut> MainWindowShortcuts(Windows& windows);

// Gives the main window those commands and names their keys in the buttons' tool tips.
void AttachShortcuts(Windows& windows);

}  // namespace app
