#include "about/form3.h"

#include "artwork/artwork.h"
#include "platform/core/error.h"
#include "platform/ui/screen_window.h"

#include <optional>

namespace about {

namespace {

using platform::Form;
using Place = platform::Control::Place;

Form::Design AboutDesign() {
    Form::Design design;
    design.caption = QStringLiteral("About...");
    // At 15 twips to a pixel this is a client area of 353 by 273, the same size as Frame1(0),
    // which therefore fills it.
    design.clientTwips = {5295, 4095};
    design.border = Form::Border::FixedDialog;
    design.minButton = false;
    design.maxButton = false;
    design.showInTaskbar = false;
    design.icon = artwork::Icon(artwork::Id::AboutDialogIcon);
    return design;
}

const QString kHomePage = QStringLiteral(QP_HOMEPAGE_URL);

// The designed face is not on this desktop: any sans-serif face of the same size and weight.
QFont SansSerif(int pointSize, QFont::Weight weight) {
    QFont font;
    // Qt tries the families in order, and the style hint guides its choice when neither is found.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize);
    font.setWeight(weight);
    return font;
}

}  // namespace

Form3::Form3(platform::Services& desktop)
    : Form(QStringLiteral("Form3"), AboutDesign()),
      services(desktop),
      frame1Element0_(*this, "Frame1(0)", Place{0, 0, 5295, 4095}),
      frame1Element1_(frame1Element0_, "Frame1(1)", Place{1560, 1440, 3375, 1575}),
      Command2(frame1Element1_, "Command2", Place{2400, 360, 855, 855}, QString()),
      Label5(frame1Element1_, "Label5", Place{120, 240, 1995, 555},
             QStringLiteral("Click the button beside to browse my homepage for the Latest QRV information")),
      Label6(frame1Element1_, "Label6", Place{120, 960, 2175, 495},
             QStringLiteral("No Technical Support is provided in this software. ")),
      line1Element2_(frame1Element0_, "Line1(2)", QLineF(0, 3600, 5280, 3600), QColor(128, 128, 128), 1),
      Label1(frame1Element0_, "Label1", Place{1560, 240, 2580, 300}, QStringLiteral("Quorvane Preview 1.0")),
      line1Element0_(frame1Element0_, "Line1(0)", QLineF(0, 3600, 5280, 3600), QColor(255, 255, 255), 2),
      Label4(frame1Element0_, "Label4", Place{1560, 1200, 3135, 255},
             QStringLiteral("Preview images in an efficient mode!!")),
      Image1(frame1Element0_, "Image1", Place{240, 240, 1260, 2745}),
      Label2(frame1Element0_, "Label2", Place{120, 3720, 4560, 195},
             QStringLiteral("Written by Dervin. Enjoy your pictures!")) {
    design();
    Command2.Click = [this] { Command2_Click(); };
    platform::OnEscape(*this, [this] {  // as the close box does
        if (onClose) onClose();
    });
}

void Form3::design() {
    Command2.setPicture(artwork::Picture(artwork::Id::HomePageButton));
    Command2.setAccessibleName(QStringLiteral("Home page"));

    // The designed box holds this text in three lines; a face a little smaller
    // than the dialog's keeps all of it in view.
    QFont small = font();
    small.setPixelSize(small.pixelSize() - 1);
    Label5.setFont(small);
    Label1.setBackColor(QColor(224, 224, 224));
    Label1.setForeColor(QColor(0, 0, 255));
    Label1.setFont(SansSerif(12, QFont::Bold));
    Label1.setAutoSize(true);
    Label2.setForeColor(QColor(0, 0, 192));
    Label2.setAutoSize(true);

    Image1.setStretch(true);
    Image1.setBorderStyle(1);
    Image1.setPicture(artwork::Picture(artwork::Id::ProductPicture));
    Image1.setAccessibleName(QStringLiteral("Product picture"));

    const struct {
        platform::Control& control;
        int tabIndex;
    } tabs[] = {{frame1Element0_, 0}, {frame1Element1_, 1}, {Command2, 2}, {Label6, 3},
                {Label5, 4},          {Label2, 5},          {Label4, 7},   {Label1, 9}};
    for (const auto& tab : tabs) tab.control.setTabIndex(tab.tabIndex);
}

platform::Frame& Form3::Frame1(int index) {
    if (index == 0) return frame1Element0_;
    if (index == 1) return frame1Element1_;
    throw platform::Error("Control array element doesn't exist");
}

platform::Line& Form3::Line1(int index) {
    if (index == 0) return line1Element0_;
    if (index == 2) return line1Element2_;
    throw platform::Error("Control array element doesn't exist");
}

// The dialog's own window is passed as the owner, no operation or parameters are named, and the
// dialog stays open, so each click sends another request.
void Form3::Command2_Click() {
    services.shell.ShellExecute(hWnd(), std::nullopt, kHomePage, std::nullopt, QStringLiteral("c:\\"), 1);
}

}  // namespace about
