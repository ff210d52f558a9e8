#pragma once

#include "main_window/form1.h"

#include <QString>

namespace commands {

// The logo's show/hide toggle of the toolbar, remembered in the settings, and
// the commands that hand the current folder or file to the desktop shell.
class ToolbarCommands {
public:
    explicit ToolbarCommands(main_window::Form1& form);
    ~ToolbarCommands();
    ToolbarCommands(const ToolbarCommands&) = delete;
    ToolbarCommands& operator=(const ToolbarCommands&) = delete;

    // Writes the state before, reads it back and decides on what was read.
    void Image4_Click();
    // The folder shown.
    void Image2_Click();
    // The slide show's picture, else the previewed file, else a message.
    void Image5_Click();
    // The file selected in the list, if any.
    void File1_DblClick();

private:
    void Open(const QString& file);
    void WriteToolbar(const QString& state) const;

    main_window::Form1& form_;
};

}  // namespace commands
