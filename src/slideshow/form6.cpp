#include "slideshow/form6.h"

#include "artwork/artwork.h"
#include "main_window/form1.h"
#include "platform/core/conversions.h"
#include "platform/loader/picture_loader.h"
#include "platform/ui/screen_window.h"

#include <array>

namespace slideshow {

namespace {

using Place = platform::Control::Place;

platform::Form::Design SpeedDialogDesign() {
    platform::Form::Design design;
    design.caption = QStringLiteral("Adjust the Speed of Slide Show");
    // Sizes are in twips, 15 to a pixel at 96 dpi, so the client area is 5295 / 15 = 353 by 1215 /
    // 15 = 81 pixels.
    design.clientTwips = {5295, 1215};
    design.border = platform::Form::Border::FixedDialog;
    design.minButton = false;
    design.maxButton = false;
    design.centred = true;
    design.showInTaskbar = false;
    design.icon = artwork::Icon(artwork::Id::SpeedDialogIcon);
    return design;
}

struct Speed {
    int intervalMs;
    const char* name;
    platform::Image Form6::*marker;
};

// In the order the dialog tests them when it loads.
constexpr std::array<Speed, 5> kSpeeds{{
    {300, "Fastest", &Form6::Image1},
    {700, "Fast", &Form6::Image2},
    {1500, "Medium", &Form6::Image3},
    {3500, "Slow", &Form6::Image4},
    {5500, "Slowest", &Form6::Image5},
}};

}  // namespace

// Parents come before the controls placed in them, and the members must be declared in that order
// too, since declaration order decides construction. The form1 reference is kept, so the main form
// has to outlive the dialog.
Form6::Form6(main_window::Form1& form1, std::function<void()> unload)
    : Form(QStringLiteral("Form6"), SpeedDialogDesign()),
      Frame1(*this, "Frame1", Place{0, 0, 5295, 1215}),
      Frame2(Frame1, "Frame2", Place{0, 0, 855, 1215}),
      Label1(Frame2, "Label1", Place{120, 360, 510, 195}, QStringLiteral("Speed:")),
      Label2(Frame2, "Label2", Place{120, 840, 600, 195}, QStringLiteral("Current :")),
      Command6(Frame1, "Command6", Place{960, 240, 735, 375}, QStringLiteral("Fastest")),
      Command1(Frame1, "Command1", Place{1800, 240, 735, 375}, QStringLiteral("Fast")),
      Command2(Frame1, "Command2", Place{2640, 240, 735, 375}, QStringLiteral("Medium")),
      Command3(Frame1, "Command3", Place{3480, 240, 735, 375}, QStringLiteral("Slow")),
      Command5(Frame1, "Command5", Place{4320, 240, 735, 375}, QStringLiteral("Slowest")),
      Image1(Frame1, "Image1", Place{1080, 720, 360, 360}),
      Image2(Frame1, "Image2", Place{2040, 720, 360, 360}),
      Image3(Frame1, "Image3", Place{2880, 720, 360, 360}),
      Image4(Frame1, "Image4", Place{3720, 720, 360, 360}),
      Image5(Frame1, "Image5", Place{4440, 720, 360, 360}),
      form1_(form1),
      unload_(std::move(unload)) {
    design();
    // The handlers capture this, so they hold only while the dialog stays at the same address.
    Command6.Click = [this] { Command6_Click(); };
    Command1.Click = [this] { Command1_Click(); };
    Command2.Click = [this] { Command2_Click(); };
    Command3.Click = [this] { Command3_Click(); };
    Command5.Click = [this] { Command5_Click(); };
}

void Form6::design() {
    Label1.setAutoSize(true);
    Label2.setAutoSize(true);
    const platform::PicturePtr hand = artwork::Picture(artwork::Id::HandMarker);
    for (const Speed& speed : kSpeeds) {
        platform::Image& marker = this->*speed.marker;
        marker.setStretch(true);
        marker.setPicture(hand);
        marker.setToolTipText(QStringLiteral("Now is"));
        // Heard without the picture of where it points: the speed it marks.
        marker.setAccessibleName(QStringLiteral("Now is ") + QString::fromLatin1(speed.name));
        marker.setVisible(false);
    }
    platform::OnEscape(*this, [this] { unload_(); });  // as the close box does
    const struct {
        platform::CommandButton& button;
        int tabIndex;
    } tabs[] = {{Command6, 1}, {Command5, 2}, {Command3, 3}, {Command2, 4}, {Command1, 5}};
    for (const auto& tab : tabs) tab.button.setTabIndex(tab.tabIndex);
}

// The test compares numbers, so "1500.0" marks Medium; a text that is no
// number marks nothing.
void Form6::Form_Load() {
    for (const Speed& speed : kSpeeds) {
        // The intervals differ, so at most one marker appears; a number outside the table, such as
        // 2000, shows none.
        if (platform::TextToNumber(form1_.Label11.Caption()) == speed.intervalMs) {
            (this->*speed.marker).setVisible(true);
        }
    }
    // Focus starts on Fastest whichever speed is marked.
    Command6.SetFocus();
}

void Form6::Command6_Click() { Choose(kSpeeds[0].intervalMs, kSpeeds[0].name); }
void Form6::Command1_Click() { Choose(kSpeeds[1].intervalMs, kSpeeds[1].name); }
void Form6::Command2_Click() { Choose(kSpeeds[2].intervalMs, kSpeeds[2].name); }
void Form6::Command3_Click() { Choose(kSpeeds[3].intervalMs, kSpeeds[3].name); }
void Form6::Command5_Click() { Choose(kSpeeds[4].intervalMs, kSpeeds[4].name); }

// The order matters: the label is set before its caption is stored, and the setting is written
// before the message opens, so it does not wait for the user to answer.
void Form6::Choose(int intervalMs, const char* name) {
    form1_.Timer1.setInterval(intervalMs);
    form1_.Label11.setCaption(QString::number(intervalMs));
    form1_.registry.WriteRegString(platform::HKEY_CURRENT_USER, settings::kSettingsKey, settings::kSpeedValue,
                                   form1_.Label11.Caption());
    platform::MsgBox(form1_.services,
                     QStringLiteral("The Speed of Slide Show is %1 Now").arg(QString::fromLatin1(name)),
                     platform::vbOKOnly, QStringLiteral("Quorvane Preview"));
    // Must stay last, because unloading leads to this object's deletion and no member may be used
    // afterwards.
    unload_();
}

}  // namespace slideshow
