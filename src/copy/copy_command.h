#pragma once

#include "copy/form7.h"
#include "main_window/form1.h"
#include "platform/ui/form_instance.h"

namespace copy {

// The main window's "Copy File to Folder" button: shows the one copy dialog,
// modeless and without an owner, or brings the open one forward.
class CopyCommand {
public:
    explicit CopyCommand(main_window::Form1& form);
    ~CopyCommand();
    CopyCommand(const CopyCommand&) = delete;
    CopyCommand& operator=(const CopyCommand&) = delete;

    void Image12_Click();
    platform::FormInstance<Form7>& form7() { return form7_; }

private:
    main_window::Form1& form_;
    platform::FormInstance<Form7> form7_;
};

}  // namespace copy
