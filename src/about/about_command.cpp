#include "about/about_command.h"

#include <memory>

namespace about {

AboutCommand::AboutCommand(main_window::Form1& form)
    : form_(form), form3_([&form] { return std::make_unique<Form3>(form.services); }) {
    form.Image6.Click = [this] { Image6_Click(); };
}

AboutCommand::~AboutCommand() { form_.Image6.Click = nullptr; }

void AboutCommand::Image6_Click() { form3_.Show(&form_); }

}  // namespace about
