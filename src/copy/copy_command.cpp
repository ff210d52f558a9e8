#include "copy/copy_command.h"

#include <memory>

namespace copy {

CopyCommand::CopyCommand(main_window::Form1& form)
    : form_(form), form7_([&form] { return std::make_unique<Form7>(form); }) {
    form.Image12.Click = [this] { Image12_Click(); };
}

CopyCommand::~CopyCommand() { form_.Image12.Click = nullptr; }

void CopyCommand::Image12_Click() { form7_.Show(&form_); }

}  // namespace copy
