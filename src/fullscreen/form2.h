#pragma once

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/services.h"

#include <QPoint>

#include <functional>

namespace fullscreen {

// What the viewer's keys and wheel ask for.
enum class Command { Next, NextOrPause, Previous, First, Last, Close, ZoomIn, ZoomOut, ActualSize, Fit };

// Who acts on the viewer's input.
struct ViewerHandlers {
    std::function<void(Command, QPoint at)> run;  // `at`: where the pointer is, in the window's pixels
    std::function<void(QPoint by)> pan;
    std::function<void()> closing;  // the viewer is about to unload
};

// The full-screen viewer: a borderless black window at the screen's top-left
// corner with one picture inside a box measured in pixels. A click anywhere
// closes it (a drag does not: it pans); keys and the wheel step and zoom.
class Form2 : public platform::Form {
public:
    Form2(platform::Services& services, ViewerHandlers handlers);

    void Image1_Click();
    void Picture1_Click();

    platform::PictureBox Picture1;
    platform::Image Image1;

private:
    void Unload();
    bool Key(int key);
    void Wheel(int notches, bool control, QPoint at) const;

    ViewerHandlers handlers_;
};

}  // namespace fullscreen
