#pragma once

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

#include <functional>

namespace main_window {
class Form1;
}

namespace slideshow {

// The speed dialog: five fixed intervals for the show, the one in force marked
// by a pointing hand. A choice sets the main window's timer and interval text,
// stores the Speed setting, confirms and closes the dialog.
class Form6 : public platform::Form {
public:
    // `unload` unloads this dialog (its instance's Unload).
    Form6(main_window::Form1& form1, std::function<void()> unload);

    void Form_Load() override;
    void Command6_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command5_Click();

    platform::Frame Frame1;
    platform::Frame Frame2;
    platform::Label Label1;
    platform::Label Label2;
    platform::CommandButton Command6;
    platform::CommandButton Command1;
    platform::CommandButton Command2;
    platform::CommandButton Command3;
    platform::CommandButton Command5;
    platform::Image Image1;
    platform::Image Image2;
    platform::Image Image3;
    platform::Image Image4;
    platform::Image Image5;

private:
    void design();
    void Choose(int intervalMs, const char* name);

    main_window::Form1& form1_;
    std::function<void()> unload_;
};

}  // namespace slideshow
