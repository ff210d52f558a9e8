/*
 * Reports an unreadable drive and, unless told only to report, moves the drive list to C: and then
 * to the drive of the folder shown.
 */
#include "main_window/drive_fallback.h"

#include "platform/core/resume.h"

namespace main_window {

void DriveNotReady(platform::Services& services, const QString& title, platform::DriveListBox& drives,
                   const platform::DirListBox& folders, DriveFallback fallback) {
    platform::MsgBox(services, QStringLiteral("Device is not accessible or ready"), platform::vbCritical, title);
    if (fallback == DriveFallback::ReportOnly) return;
    // The path is read after the C: step, so if C: fails too, the drive list returns to the folder
    // still shown.
    platform::ResumeNext({
        [&] { drives.setDrive(QStringLiteral("C:")); },
        [&] { drives.setDrive(folders.Path()); },
    });
}

}  // namespace main_window
