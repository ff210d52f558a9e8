#pragma once

#include "main_window/form1.h"

#include <QString>

#include <optional>

namespace commands {

// What the keyboard does with the current file beyond the toolbar's
// commands: puts the picture on the clipboard, or moves the selected file to
// the trash.
class FileCommands {
public:
    explicit FileCommands(main_window::Form1& form) : form_(form) {}

    // The show's picture, else the previewed file (the name selected in the
    // list), as the edit command takes them; a message when there is none.
    void CopyToClipboard();
    // The file selected in the list, once the user has confirmed; the lists
    // are then read again.
    void MoveToTrash();

private:
    std::optional<QString> CurrentFile() const;

    main_window::Form1& form_;
};

}  // namespace commands
