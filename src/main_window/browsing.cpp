#include "main_window/form1.h"

#include "main_window/drive_fallback.h"
#include "platform/core/resume.h"
#include "platform/files/drive_table.h"
#include "platform/files/file_system.h"

#include <utility>

namespace main_window {

using platform::ResumeNext;

// Both lists are given the pattern even when the folder can no longer be read,
// so they never carry different patterns; the refresh then resets the view.
// Each handler holds one read of the folder for its whole run, so the folder
// list and both file lists are served from the same snapshot, matched and
// sorted once, and nested handlers share it.
void Form1::Combo1_Click() {
    const auto once = services.files.ReadOnce();
    const QString pattern = Combo1.Text() == kAllReadable ? kFullPattern : Combo1.Text();
    ResumeNext({[&] { File1.setPattern(pattern); }, [&] { File2.setPattern(pattern); }});
    Dir1_Change();
}

void Form1::Combo1_Change() {
    try {
        const auto once = services.files.ReadOnce();
        File1.setPattern(kFullPattern);
        File2.setPattern(kFullPattern);
        Dir1_Change();
    } catch (const platform::Error&) {
        platform::MsgBox(services, QStringLiteral("This action is not allowed in this application!"),
                         platform::vbCritical, QStringLiteral("Quorvane Preview -Error"));
        ResumeNext({
            [&] { Combo1.setText(kAllReadable); },
            [&] { File1.setPattern(kFullPattern); },
            [&] { File2.setPattern(kFullPattern); },
            [&] { Dir1_Change(); },
        });
    }
}

// A file list still on the folder the folder list has just left follows it
// in the last steps, and that replaces what a re-read of the folder left would
// show: the re-read is kept only for when the new folder cannot be listed, so
// that leaving a big folder does not read it once more.
void Form1::Dir1_Change() {
    AbandonPreview();
    const auto once = services.files.ReadOnce();
    const auto refresh = [&](platform::FileListBox& list) {
        if (list.Path() == Dir1.Path() || !services.files.CanList(Dir1.Path())) list.Refresh();
    };
    ResumeNext({
        [&] { Dir1.Refresh(); },
        [&] { refresh(File1); },
        [&] { refresh(File2); },
        [&] { browse.setShown({}); },
        [&] { Label4.setCaption({}); },
        [&] { Label5.setCaption({}); },
        [&] { Label6.setCaption({}); },
        [&] { File1.setPath(Dir1.Path()); },
        [&] { File2.setPath(Dir1.Path()); },
        [&] { setCaption(kCaption); },
        [&] { services.drives.setCurrentFolder(File1.Path()); },
    });
}

void Form1::Drive1_Change() {
    try {
        const auto once = services.files.ReadOnce();
        Dir1.setPath(Drive1.Drive());
        services.drives.setCurrentDrive(Drive1.Drive());
    } catch (const platform::Error&) {
        // One fallback per user action: when C: fails too, its nested run only
        // reports, so two unreadable drives cannot send the lists back and forth.
        const bool nested = std::exchange(recoveringDrive_, true);
        DriveNotReady(services, QStringLiteral("Quorvane Preview"), Drive1, Dir1,
                      nested ? DriveFallback::ReportOnly : DriveFallback::ReportAndFallBack);
        recoveringDrive_ = nested;
    }
}

}  // namespace main_window
