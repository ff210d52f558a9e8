#pragma once

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/services.h"

namespace fullscreen {

// The full-screen viewer: a borderless black window at the screen's top-left
// corner with one picture inside a box measured in pixels. A click anywhere
// closes it; so does Escape, so that a keyboard user is never shut in.
class Form2 : public platform::Form {
public:
    explicit Form2(platform::Services& services);

    void Image1_Click();
    void Picture1_Click();

    platform::PictureBox Picture1;
    platform::Image Image1;

private:
    void Unload();
};

}  // namespace fullscreen
