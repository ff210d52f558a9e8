#include "copy/form7.h"

#include "artwork/artwork.h"
#include "main_window/drive_fallback.h"
#include "platform/core/error.h"
#include "platform/core/paths.h"
#include "platform/files/file_system.h"
#include "platform/ui/screen_window.h"

namespace copy {

namespace {

using platform::Form;
using Place = platform::Control::Place;

const QString kViewerTitle = QStringLiteral("Quorvane Viewer");
const QString kCopyFailed = QStringLiteral(
    "1) The File is not accessible!  OR    2) Make sure the folder is not the same as the original folder!  OR   "
    "3)Make Sure your storage media has enough disk space ");

Form::Design CopyDialogDesign() {
    Form::Design design;
    design.caption = kCopyCaption;
    design.clientTwips = {3495, 4695};
    design.border = Form::Border::FixedSingle;
    design.minButton = false;
    design.maxButton = false;
    design.icon = artwork::Icon(artwork::Id::CopyDialogIcon);
    return design;
}

}  // namespace

Form7::Form7(main_window::Form1& mainWindow)
    : Form(QStringLiteral("Form7"), CopyDialogDesign()),
      form1(mainWindow),
      registry(form1.services.registry),
      Frame1(*this, "Frame1", Place{0, 0, 3495, 4695}, QStringLiteral("To")),
      Picture1(Frame1, "Picture1", Place{240, 600, 300, 300}, 0),
      Drive1(Frame1, "Drive1", Place{360, 1080, 2655, 315}, form1.services.drives),
      Dir1(Frame1, "Dir1", Place{360, 1440, 2655, 2565}, form1.services.files),
      Command1(Frame1, "Command1", Place{1080, 4200, 1095, 375}, QStringLiteral("&OK")),
      Command2(Frame1, "Command2", Place{2280, 4200, 975, 375}, QStringLiteral("&Cancel")),
      File1(Frame1, "File1", Place{1320, 1800, 1455, 1065}, form1.services.files, false),
      Label3(Frame1, "Label3", Place{3120, 1800, 255, 255}, QStringLiteral("Label3")),
      line1Element2_(Frame1, "Line1(2)", QLineF(0, 4080, 5280, 4080), QColor(128, 128, 128), 1),
      Label1(Frame1, "Label1", Place{720, 480, 2565, 555}),
      line1Element0_(Frame1, "Line1(0)", QLineF(0, 4080, 5280, 4080), QColor(255, 255, 255), 2) {
    design();
    Dir1.Change = [this] { Dir1_Change(); };
    Drive1.Change = [this] { Drive1_Change(); };
    Command1.Click = [this] { Command1_Click(); };
    Command2.Click = [this] { Command2_Click(); };
    platform::OnEscape(*this, [this] { Command2_Click(); });
}

void Form7::design() {
    // The box takes the size of its picture.
    Picture1.setPicture(artwork::Picture(artwork::Id::CopyFolderPicture));
    const QSizeF natural = Picture1.Picture()->naturalTwips();
    Picture1.Move(Picture1.Left(), Picture1.Top(), static_cast<float>(natural.width()),
                  static_cast<float>(natural.height()));

    const QColor listGrey(224, 224, 224);
    Drive1.setBackColor(listGrey);
    Dir1.setBackColor(listGrey);
    Label1.setForeColor(QColor(0, 0, 192));
    Label1.setOverflow(platform::Label::Overflow::WrapAnywhere);  // a long path shows whole, or elided in its middle
    File1.setVisible(false);
    Label3.setVisible(false);

    const struct {
        platform::Control& control;
        int tabIndex;
    } tabs[] = {{Frame1, 0}, {File1, 1},  {Command2, 2}, {Command1, 3}, {Dir1, 4},
                {Drive1, 5}, {Label1, 6}, {Picture1, 7}, {Label3, 8}};
    for (const auto& tab : tabs) tab.control.setTabIndex(tab.tabIndex);
}

platform::Line& Form7::Line1(int index) {
    if (index == 0) return line1Element0_;
    if (index == 2) return line1Element2_;
    throw platform::Error("Control array element doesn't exist");
}

void Form7::Form_Load() {
    try {
        const QString stored =
            registry.ReadRegString(platform::HKEY_CURRENT_USER, settings::kSettingsKey, settings::kCopyPathValue);
        if (!stored.isEmpty()) Dir1.setPath(stored);
        Label1.setCaption(Dir1.Path());
    } catch (const platform::Error&) {
        platform::MsgBox(form1.services, QStringLiteral("Last Path not found"), platform::vbCritical, kViewerTitle);
    }
}

void Form7::Dir1_Change() {
    Drive1.setDrive(Dir1.Path());
    File1.setPath(Dir1.Path());
    Label1.setCaption(Dir1.Path());
}

void Form7::Drive1_Change() {
    // A drive list that only caught up with the folder list leaves the folder
    // where it is: a stored folder on another drive is restored, not swapped for
    // that drive's current folder. This also ends the fallback below once the
    // drive list is back on the folder's drive, so two unreadable drives cannot
    // send the lists back and forth.
    if (platform::DriveOfPath(Dir1.Path()) == Drive1.Drive()) return;
    try {
        Dir1.setPath(Drive1.Drive());
    } catch (const platform::Error&) {
        main_window::DriveNotReady(form1.services, kViewerTitle, Drive1, Dir1,
                                   main_window::DriveFallback::ReportAndFallBack);
    }
}

void Form7::Command1_Click() {
    if (!form1.Label8.Caption().isEmpty()) {
        CopyShownFile();
    } else {
        CopySelectedFile();
    }
    SaveCopyPath();
}

void Form7::Command2_Click() {
    SaveCopyPath();
    if (onClose) onClose();
}

void Form7::CopySelectedFile() {
    if (form1.Label4.Caption().isEmpty()) {
        platform::MsgBox(form1.services, QStringLiteral("No File Selected!"), platform::vbCritical, kViewerTitle);
        return;
    }
    const QString name = form1.File1.FileName();
    CopyAndReport(platform::JoinPath(form1.File1.Path(), name), platform::JoinPath(File1.Path(), name));
}

void Form7::CopyShownFile() {
    CopyAndReport(form1.Label8.Caption(), platform::JoinPath(File1.Path(), form1.Label9.Caption()));
}

void Form7::CopyAndReport(const QString& source, const QString& destination) {
    bool captionChanged = false;
    try {
        Label3.setCaption(Caption());
        setCaption(QStringLiteral("Copying..."));
        captionChanged = true;
        FileCopy(source, destination);
        setCaption(Label3.Caption());
        platform::MsgBox(form1.services, QStringLiteral("Process Completed!"), platform::vbOKOnly,
                         QStringLiteral("Copy..."));
    } catch (const platform::Error&) {
        if (captionChanged) setCaption(Label3.Caption());
        platform::MsgBox(form1.services, kCopyFailed, platform::vbCritical);
    }
}

void Form7::FileCopy(const QString& source, const QString& destination) {
    form1.services.files.FileCopy(source, destination);
}

void Form7::SaveCopyPath() const {
    registry.WriteRegString(platform::HKEY_CURRENT_USER, settings::kSettingsKey, settings::kCopyPathValue, Dir1.Path());
}

}  // namespace copy
