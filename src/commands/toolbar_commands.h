#pragma once

#include "main_window/form1.h"

#include <QString>

namespace commands {

inline const QString kNoOtherProgram = QStringLiteral("No other program is set to open this kind of file.");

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
    // The slide show's picture, else the previewed file, else a message; to
    // the program the desktop has for the file's type, other than this one.
    void Image5_Click();
    // The file selected in the list, if any, as Image5_Click hands it on.
    void File1_DblClick();

private:
    void Open(const QString& file);
    void OpenWithAnother(const QString& file);
    void WriteToolbar(const QString& state) const;

    main_window::Form1& form_;
};

}  // namespace commands
