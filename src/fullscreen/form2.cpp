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

}  // namespace

Form2::Form2(platform::Services& services)
    : Form(QStringLiteral("Form2"), ViewerDesign()),
      Picture1(*this, "Picture1", Place{0, 0, 9615, 7215}, 0, platform::PictureBox::Scale::Pixels),
      Image1(Picture1, "Image1", Place{0, 0, 0, 0}) {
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
    platform::CoverScreen(*this);  // its size follows the screen's as the viewer is opened
    platform::OnEscape(*this, [this] { Unload(); });
}

void Form2::Image1_Click() { Unload(); }

void Form2::Picture1_Click() { Unload(); }

void Form2::Unload() {
    if (onClose) onClose();
}

}  // namespace fullscreen
