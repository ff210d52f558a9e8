#pragma once

#include "platform/ui/form.h"

#include <QPoint>

#include <functional>

namespace platform {

// Puts a form in the full-screen state on the top-left corner of the screen
// `over` is on. Without a window manager the state alone leaves a window
// where and as large as it was, so it is placed there too (its size is the
// form's to set).
void CoverScreen(Form& form, const Form& over);

// Runs `action` when Escape is pressed anywhere in the form, so that a
// keyboard user is never shut in a window without a close box.
void OnEscape(Form& form, std::function<void()> action);

// What a viewer window does with the keyboard, the wheel and the mouse, in
// the window's pixels.
struct ViewerInput {
    // A key pressed anywhere in the window; true when it was taken.
    std::function<bool(int key)> key;
    // The wheel turned by whole notches (positive away from the user), with
    // Control held or not, the pointer at `at`.
    std::function<void(int notches, bool control, QPoint at)> wheel;
    // The left button dragged by `by` since the last move. A press and
    // release that moved further than a click does is a drag: it raises no
    // Click.
    std::function<void(QPoint by)> drag;
};

// Sends the form's input to `input`. `pointer` then tells where the pointer
// was last seen in the window, or the window's centre before it was seen.
void TakeViewerInput(Form& form, ViewerInput input);
QPoint LastPointer(const Form& form);

}  // namespace platform
