#include "fullscreen/form2.h"

#include "platform/ui/screen_window.h"

namespace fullscreen {

namespace {

using platform::Form;
using Place = platform::Control::Place;

Form::Design ViewerDesign() {
    Form::Design design;
    design.caption = QStringLiteral("Form8");
    design.clientTwips = {9600, 7200};
    design.border = Form::Border::None;
    design.minButton = false;
    design.maxButton = false;
    design.centred = false;
    design.showInTaskbar = false;
    return design;
}

// The keys as other viewers have them; Escape so that a keyboard user is
// never shut in a window without a close box.
constexpr struct {
    int key;
    Command command;
} kKeys[] = {
    {Qt::Key_Right, Command::Next},      {Qt::Key_Down, Command::Next},
    {Qt::Key_PageDown, Command::Next},   {Qt::Key_Space, Command::NextOrPause},
    {Qt::Key_Left, Command::Previous},   {Qt::Key_Up, Command::Previous},
    {Qt::Key_PageUp, Command::Previous}, {Qt::Key_Backspace, Command::Previous},
    {Qt::Key_Home, Command::First},      {Qt::Key_End, Command::Last},
    {Qt::Key_Escape, Command::Close},    {Qt::Key_Plus, Command::ZoomIn},
    {Qt::Key_Equal, Command::ZoomIn},    {Qt::Key_Minus, Command::ZoomOut},
    {Qt::Key_1, Command::ActualSize},    {Qt::Key_0, Command::Fit},
};

}  // namespace

Form2::Form2(platform::Services& services, ViewerHandlers handlers)
    : Form(QStringLiteral("Form2"), ViewerDesign()),
      Picture1(*this, "Picture1", Place{0, 0, 9615, 7215}, 0, platform::PictureBox::Scale::Pixels),
      Image1(Picture1, "Image1", Place{0, 0, 0, 0}),
      handlers_(std::move(handlers)) {
    // Menu text and window text are black in the standard scheme.
    setBackColor(Qt::black);
    Picture1.setBackColor(Qt::black);
    Picture1.setTabIndex(0);
    Picture1.setAccessibleName(QStringLiteral("Full screen view"));
    Image1.setAccessibleName(QStringLiteral("Picture"));
    Picture1.Click = [this] { Picture1_Click(); };
    Image1.Click = [this] { Image1_Click(); };

    // A big picture takes long to draw at the screen's size.
    Image1.RenderOffThread(services.work);
    platform::TakeViewerInput(*this, {[this](int key) { return Key(key); },
                                      [this](int notches, bool control, QPoint at) { Wheel(notches, control, at); },
                                      [this](QPoint by) { handlers_.pan(by); }});
}

void Form2::Image1_Click() { Unload(); }

void Form2::Picture1_Click() { Unload(); }

void Form2::Unload() {
    handlers_.closing();
    if (onClose) onClose();
}

bool Form2::Key(int key) {
    for (const auto& row : kKeys) {
        if (row.key != key) continue;
        if (row.command == Command::Close) {
            Unload();
        } else {
            handlers_.run(row.command, platform::LastPointer(*this));
        }
        return true;
    }
    return false;
}

// Away from the user goes back, towards the user on; with Control it zooms.
void Form2::Wheel(int notches, bool control, QPoint at) const {
    const Command up = control ? Command::ZoomIn : Command::Previous;
    const Command down = control ? Command::ZoomOut : Command::Next;
    for (int i = 0; i < std::abs(notches); ++i) handlers_.run(notches > 0 ? up : down, at);
}

}  // namespace fullscreen
