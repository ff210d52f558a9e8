#pragma once

#include "about/form3.h"
#include "main_window/form1.h"
#include "platform/ui/form_instance.h"

namespace about {

// The main window's "About..." button: shows the one About dialog, modeless
// and without an owner, or brings the open one forward.
class AboutCommand {
public:
    explicit AboutCommand(main_window::Form1& form);
    ~AboutCommand();
    AboutCommand(const AboutCommand&) = delete;
    AboutCommand& operator=(const AboutCommand&) = delete;

    void Image6_Click();
    platform::FormInstance<Form3>& form3() { return form3_; }

private:
    main_window::Form1& form_;
    platform::FormInstance<Form3> form3_;
};

}  // namespace about
