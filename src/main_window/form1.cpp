#include "main_window/form1.h"

#include "artwork/artwork.h"

#include <algorithm>
#include "platform/files/file_system.h"

namespace main_window {

namespace {

using platform::Form;
using Place = platform::Control::Place;

Form::Design MainWindowDesign() {
    Form::Design design;
    design.caption = kCaption;
    design.clientTwips = {5685, 5175};
    design.border = Form::Border::Sizable;
    design.minButton = true;
    design.maxButton = false;
    design.mapsAtOnce = true;
    return design;  // its icon is the application's
}

}  // namespace

Form1::Form1(platform::Services& desktop)
    : Form(QStringLiteral("Form1"), MainWindowDesign()),
      services(desktop),
      registry(services.registry),
      Frame3(*this, "Frame3", Place{0, 0, 5655, 450}),
      Frame4(Frame3, "Frame4", Place{3840, 0, 1815, 450}),
      Image6(Frame4, "Image6", Place{1560, 120, 240, 240}),
      Image11(Frame4, "Image11", Place{1200, 120, 240, 240}),
      Image10(Frame4, "Image10", Place{480, 120, 240, 240}),
      Image9(Frame4, "Image9", Place{120, 120, 210, 240}),
      Image8(Frame4, "Image8", Place{840, 120, 240, 240}),
      Image7(Frame4, "Image7", Place{840, 120, 240, 240}),
      Image12(Frame3, "Image12", Place{3480, 120, 255, 240}),
      Image2(Frame3, "Image2", Place{2400, 120, 255, 240}),
      Image3(Frame3, "Image3", Place{3120, 120, 240, 240}),
      Image5(Frame3, "Image5", Place{2760, 120, 240, 240}),
      Image4(Frame3, "Image4", Place{120, 120, 2235, 330}),
      Picture1(*this, "Picture1", Place{120, 2760, 2355, 2355}),
      Picture4(Picture1, "Picture4", Place{0, 840, 2295, 495}, 0),
      Timer1(services.clock, 600, true),
      Label9(Picture1, "Label9", Place{1320, 960, 495, 255}),
      Label8(Picture1, "Label8", Place{1200, 480, 975, 255}),
      Label7(Picture1, "Label7", Place{1320, 240, 615, 255}, QStringLiteral("Label7")),
      Image1(Picture1, "Image1", Place{600, 480, 495, 375}),
      Frame1(*this, "Frame1", Place{0, 360, 5655, 4815}),
      Frame2(Frame1, "Frame2", Place{2640, 2880, 2850, 1335}),
      Label6(Frame2, "Label6", Place{960, 960, 1605, 195}),
      Label5(Frame2, "Label5", Place{960, 600, 45, 195}),
      Label4(Frame2, "Label4", Place{960, 240, 1485, 195}),
      Label3(Frame2, "Label3", Place{120, 240, 690, 195}, QStringLiteral("File's Size")),
      Label2(Frame2, "Label2", Place{120, 960, 720, 195}, QStringLiteral("Pic's Size:")),
      Label1(Frame2, "Label1", Place{120, 600, 780, 195}, QStringLiteral("File's Date:")),
      Combo1(Frame1, "Combo1", Place{2640, 4320, 2850, 315}),
      Dir1(Frame1, "Dir1", Place{120, 240, 2355, 2115}, services.files),
      File1(Frame1, "File1", Place{2640, 240, 2850, 2235}, services.files, false),
      Drive1(Frame1, "Drive1", Place{2640, 2520, 2850, 315}, services.drives),
      File2(Frame1, "File2", Place{2640, 240, 2850, 2235}, services.files, true),
      Label11(*this, "Label11", Place{0, 0, 1095, 375}, QStringLiteral("1500")) {
    design();
    Combo1.Click = [this] { Combo1_Click(); };
    Dir1.Change = [this] { Dir1_Change(); };
    Drive1.Change = [this] { Drive1_Change(); };
    File1.Click = [this] { File1_Click(); };
    File1.Listed = [this] { browse.setListing({File1.Path(), File1.Pattern(), File1.Entries()}); };
    showsPicture_ = browse.shownChanged.Subscribe([this] {
        const browse::BrowseModel::Shown& shown = browse.shown();
        if (shown.picture) {
            Image1.setPicture(shown.picture, shown.drawing);
        } else {
            Image1.setPicture(Picture1.Picture());
        }
    });
    writesLists_ = browse.followed.Subscribe([this](const auto& edit) { ListingFollowed(edit); });
    reloads_ = browse.rewritten.Subscribe([this](const QString& name) { FileRewritten(name); });
    Image1.RenderFailed = [this] { PreviewRenderFailed(); };
}

void Form1::design() {
    const struct {
        platform::Image& image;
        artwork::Id art;
        const char* toolTip;
    } toolbar[] = {
        {Image6, artwork::Id::About, "About..."},
        {Image11, artwork::Id::Cancel, "Cancel SlideShow"},
        {Image10, artwork::Id::Speed, "Adjust Speed of Slideshow"},
        {Image9, artwork::Id::Run, "Run SlideShow"},
        {Image8, artwork::Id::Pause, "Pause SlideShow"},
        {Image7, artwork::Id::Play, "Play SlideShow"},
        {Image12, artwork::Id::Copy, "Copy File to Folder"},
        {Image2, artwork::Id::OpenFolder, "Open Folder in File Manager"},
        {Image3, artwork::Id::FullScreen, "Full Screen View"},
        {Image5, artwork::Id::Edit, "Edit File by your image editor"},
    };
    for (const auto& button : toolbar) {
        button.image.setPicture(artwork::Picture(button.art));
        button.image.setToolTipText(QString::fromLatin1(button.toolTip));
    }
    Image7.setVisible(false);
    Image4.setStretch(true);
    Image4.setBorderStyle(1);
    Image4.setPicture(artwork::Picture(artwork::Id::Logo));
    Image4.setToolTipText(QStringLiteral("Show or hide the toolbar"));
    // Tab reaches the toolbar after the preview box, left to right.
    int tabIndex = 21;
    for (platform::Image* button :
         {&Image4, &Image2, &Image5, &Image3, &Image12, &Image9, &Image10, &Image8, &Image7, &Image11, &Image6}) {
        button->setKeyboardButton();
        button->setTabIndex(tabIndex++);
    }

    Picture4.setPicture(artwork::Picture(artwork::Id::ErrorPicture));
    Picture4.setVisible(false);
    Picture1.setAccessibleName(QStringLiteral("Preview"));
    Image1.setAccessibleName(QStringLiteral("Preview picture"));
    Image1.RenderOffThread(services.work);  // a user's picture may take long to draw
    for (platform::Label* hidden : {&Label9, &Label8, &Label7}) hidden->setVisible(false);

    for (platform::Label* autoSized : {&Label5, &Label3, &Label2, &Label1}) autoSized->setAutoSize(true);
    placeValueColumn();
    Label6.setOverflow(platform::Label::Overflow::OneLine);  // "1234.533 X 1234.533" never breaks at its blank
    // Never seen, so never announced nor reached by Tab; the program still reads and writes them.
    File2.setCoveredForGood();
    Label11.setCoveredForGood();

    const QColor listGrey(224, 224, 224);
    Dir1.setBackColor(listGrey);
    File1.setBackColor(listGrey);
    Combo1.setAccessibleName(QStringLiteral("Filter"));
    Drive1.setAccessibleName(QStringLiteral("Drive"));
    for (const char* entry : {"ALL Readable Format", "*.bmp;*.gif;*.jpg;*.ico;*.cur", "*.Rle;*.Dib;*.Wmf;*.Emf",
                              "*.bmp;*.gif;*.jpg", "*.ico;*.cur", "*.bmp", "*.jpg", "*.gif", "*.ico", "*.cur"}) {
        Combo1.AddItem(QString::fromLatin1(entry));
    }
    Combo1.AddItem(kModernPattern);

    const struct {
        platform::Control& control;
        int tabIndex;
    } tabs[] = {
        {Frame1, 0}, {Drive1, 1},   {File1, 2},   {Dir1, 3},    {Combo1, 4},  {Picture1, 5},  {Frame2, 6},
        {Label1, 7}, {Label2, 8},   {Label3, 9},  {Label4, 10}, {Label5, 11}, {Label6, 12},   {Frame3, 13},
        {File2, 14}, {Label11, 15}, {Label7, 16}, {Label8, 17}, {Label9, 18}, {Picture4, 19}, {Frame4, 20},
    };
    for (const auto& tab : tabs) tab.control.setTabIndex(tab.tabIndex);
}

// The two start-up refreshes share one read of the start folder.
// The values start where the design puts them, or further right where the
// face makes a heading ("File's Date:", the longest) end closer to its value
// than the size row's designed gap.
void Form1::placeValueColumn() {
    // A "File's Date:" 810 twips wide at left 120 needs 120 + 810 + 150 = 1080, so the whole
    // column moves from 960 to 1080, 8 pixels to the right. Headings that need less than 960 leave
    // it where it was designed.
    constexpr float kDesignedLeft = 960;
    constexpr float kGap = 150;
    float left = kDesignedLeft;
    for (const platform::Label* heading : {&Label3, &Label2, &Label1}) {
        left = std::max(left, heading->Left() + heading->Width() + kGap);
    }
    for (platform::Label* value : {&Label4, &Label5, &Label6}) value->setLeft(left);
}

void Form1::Form_Load() {
    // Must be a named variable: it has to live to the end of the function to cover the refreshes
    // below, and a temporary would be gone at once.
    const auto once = services.files.ReadOnce();
    // Only the exact text "1" shows the toolbar; a missing value, "0" or " 1" hides it.
    if (registry.ReadRegString(platform::HKEY_CURRENT_USER, settings::kSettingsKey, settings::kToolbarValue) ==
        QStringLiteral("1")) {
        ShowToolbar();
    } else {
        HideToolbar();
    }
    const QString speed =
        registry.ReadRegString(platform::HKEY_CURRENT_USER, settings::kSettingsKey, settings::kSpeedValue);
    // The stored text is kept as it stands, and only an empty one becomes 1500.
    Label11.setCaption(speed.isEmpty() ? QString::number(1500) : speed);
    Combo1.setText(kAllReadable);
    // The constructor connects only Combo1's Click, so the change procedure is called directly.
    Combo1_Change();
}

void Form1::ShowToolbar() {
    for (platform::Control* control : toolbarControls()) control->setVisible(true);
}

// Frame4's own buttons are switched along with the frame, so that each one's Visible() agrees with
// the toolbar's state and not just what is seen on screen.
void Form1::HideToolbar() {
    for (platform::Control* control : toolbarControls()) control->setVisible(false);
}

// The logo and Play are not among them: the logo always shows, and Play's own
// visibility belongs to the slide show (it hides with its frame).
std::array<platform::Control*, 10> Form1::toolbarControls() {
    // The count of 10 is part of the return type in the header. With fewer entries than the count
    // the rest would be null pointers, which ShowToolbar and HideToolbar dereference.
    return {&Image2, &Image3, &Image5, &Image6, &Image10, &Image9, &Image8, &Image11, &Image12, &Frame4};
}

}  // namespace main_window
