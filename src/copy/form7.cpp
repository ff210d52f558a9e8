#include "copy/form7.h"

#include "artwork/artwork.h"
#include "main_window/drive_fallback.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/files/file_system.h"
#include "platform/ui/screen_window.h"

#include <QFileInfo>
#include <QLocale>

namespace copy {

namespace {

using platform::Form;
using Place = platform::Control::Place;

const QString kViewerTitle = QStringLiteral("Quorvane Viewer");
const QString kCopyFailed = QStringLiteral(
    "1) The File is not accessible!  OR    2) Make sure the folder is not the same as the original folder!  OR   "
    "3)Make Sure your storage media has enough disk space ");
constexpr int kProgressTickMs = 100;
constexpr int kTicksBeforeProgress = 5;  // half a second

// What the work service hands back: a result or the error that stopped it.
template <class T>
struct Outcome {
    std::optional<T> value;
    std::optional<platform::Error> failure;
};

template <class T>
Outcome<T> Attempt(const std::function<T()>& step) {
    try {
        return {step(), std::nullopt};
    } catch (const platform::Error& error) { return {std::nullopt, error}; }
}

QString Size(std::int64_t bytes) { return QLocale().formattedDataSize(bytes); }

QString Facts(const platform::FileFacts& facts) {
    return Size(facts.size) + QStringLiteral(", last changed ") + platform::DateTimeText(facts.modified);
}

Form::Design CopyDialogDesign() {
    Form::Design design;
    design.caption = kCopyCaption;
    // At 15 twips to the pixel this is 3495 / 15 = 233 by 4695 / 15 = 313 pixels.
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
      line1Element0_(Frame1, "Line1(0)", QLineF(0, 4080, 5280, 4080), QColor(255, 255, 255), 2),
      Label2(Frame1, "Label2", Place{720, 180, 2565, 255}),
      Timer1(form1.services.clock, kProgressTickMs, false) {
    design();
    Timer1.Tick = [this] { Timer1_Timer(); };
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
    Label2.setVisible(false);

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
        // With nothing stored, no path is set and Dir1_Change does not fill the label, so it is
        // filled here. If setPath raises Error this line is skipped and the label stays blank.
        Label1.setCaption(Dir1.Path());
    } catch (const platform::Error&) {
        platform::MsgBox(form1.services, QStringLiteral("Last Path not found"), platform::vbCritical, kViewerTitle);
    }
}

void Form7::Dir1_Change() {
    // Going from C:\Pics to D:\Backup turns the drive list to d:. A Drive1_Change raised by that
    // returns early, since Dir1 is already on d:.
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
        // A bare drive such as "d:" leads to that drive's current folder, and Dir1_Change then
        // updates File1 and Label1.
        Dir1.setPath(Drive1.Drive());
    } catch (const platform::Error&) {
        main_window::DriveNotReady(form1.services, kViewerTitle, Drive1, Dir1,
                                   main_window::DriveFallback::ReportAndFallBack);
    }
}

// While a copy runs, OK waits for it to end.
void Form7::Command1_Click() {
    if (Copying()) return;
    if (!form1.Label8.Caption().isEmpty()) {
        CopyShownFile();
    } else {
        CopySelectedFile();
    }
    SaveCopyPath();
}

// Cancel while a copy runs calls the copy off and keeps the dialog.
void Form7::Command2_Click() {
    if (Copying()) {
        copy_.Cancel();
        End();
        return;
    }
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
    // Label8 is used as it stands, so a bare name counts from the process's current folder.
    CopyAndReport(form1.Label8.Caption(), platform::JoinPath(File1.Path(), form1.Label9.Caption()));
}

void Form7::CopyAndReport(const QString& source, const QString& destination) {
    Label3.setCaption(Caption());
    setCaption(QStringLiteral("Copying..."));
    run_.emplace(source);
    try {
        run_->source = form1.services.drives.fileToHost(source);
        run_->destination = form1.services.drives.fileToHost(destination);
    } catch (const platform::Error& error) {
        Failed(error);
        return;
    }
    // Comparing with a file in the way reads both: off the GUI thread too.
    copy_ = form1.services.work.Start<Outcome<platform::CopyCheck>>(
        [from = run_->source, to = run_->destination](std::stop_token stop) {
            return Attempt<platform::CopyCheck>([&] { return platform::CheckHostCopy(from, to, stop); });
        },
        [this](const Outcome<platform::CopyCheck>& checked) {
            if (checked.value) {
                Checked(*checked.value);
            } else {
                Failed(checked.failure.value_or(platform::Error("The look at the destination failed")));
            }
        });
}

void Form7::Checked(const platform::CopyCheck& check) {
    run_->total = check.source.size;
    if (!check.exists) {
        StartCopy(platform::Existing::Replace);
    } else if (check.identical) {
        Completed();  // nothing to write
    } else {
        AskAndCopy(check);
    }
}

void Form7::AskAndCopy(const platform::CopyCheck& check) {
    const QString question =
        QStringLiteral(
            "A different file named \"%1\" is already in this folder.\n\n"
            "The one there:\t%2\nThe one copied:\t%3\n\n"
            "Replace it, or keep both (the copy then gets a number)?")
            .arg(QFileInfo(run_->destination).fileName(), Facts(check.target), Facts(check.source));
    const int answer = form1.services.messages.Ask(
        question, QStringLiteral("Copy..."),
        {QStringLiteral("&Replace"), QStringLiteral("&Keep both"), QStringLiteral("&Cancel")});
    if (answer == 0) {
        StartCopy(platform::Existing::Replace);
    } else if (answer == 1) {
        StartCopy(platform::Existing::KeepBoth);
    } else {
        End();  // nothing written
    }
}

void Form7::StartCopy(platform::Existing existing) {
    Timer1.setEnabled(true);
    copy_ = form1.services.work.Start<Outcome<bool>>(
        [copy = FileCopy(), existing, from = run_->source, to = run_->destination,
         done = run_->done](std::stop_token stop) {
            const platform::CopyWatch watch{std::move(stop),
                                            [done](std::int64_t written, std::int64_t) { *done = written; }};
            return Attempt<bool>([&] {
                copy(from, to, existing, watch);
                return true;
            });
        },
        [this](const Outcome<bool>& copied) {
            if (copied.value) {
                Completed();
            } else {
                Failed(copied.failure.value_or(platform::Error("The copy failed")));
            }
        });
}

Form7::FileCopyCall Form7::FileCopy() const {
    return [](const QString& source, const QString& destination, platform::Existing existing,
              const platform::CopyWatch& watch) { platform::CopyHostFile(source, destination, existing, watch); };
}

// A copy that is not done within half a second shows how far it is.
void Form7::Timer1_Timer() {
    if (!run_ || ++run_->ticks < kTicksBeforeProgress) return;
    Label2.setCaption(QStringLiteral("%1 of %2 copied").arg(Size(*run_->done), Size(run_->total)));
    Label2.setVisible(true);
}

void Form7::End() {
    Timer1.setEnabled(false);
    Label2.setVisible(false);
    run_.reset();
    setCaption(Label3.Caption());
}

void Form7::Completed() {
    End();
    platform::MsgBox(form1.services, QStringLiteral("Process Completed!"), platform::vbOKOnly,
                     QStringLiteral("Copy..."));
}

// The message names the file and what stopped the copy under the usual text.
void Form7::Failed(const platform::Error& error) {
    const QString path = run_->path;
    End();
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
    const platform::Error explained = form1.services.files.Explained(path, error);
    qCInfo(platform::lcCopy).noquote() << "copy failed:" << error.what();
    platform::MsgBox(form1.services, kCopyFailed + QLatin1Char('\n') + platform::CauseLine(name, explained),
                     platform::vbCritical);
}

// OK and Cancel call this but the window's close box does not, so closing that way keeps the
// folder stored before.
void Form7::SaveCopyPath() const {
    registry.WriteRegString(platform::HKEY_CURRENT_USER, settings::kSettingsKey, settings::kCopyPathValue, Dir1.Path());
}

}  // namespace copy
