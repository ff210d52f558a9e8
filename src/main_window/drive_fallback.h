#pragma once

#include "platform/ui/list_controls.h"
#include "platform/ui/services.h"

#include <QString>

namespace main_window {

enum class DriveFallback { ReportAndFallBack, ReportOnly };

// The recovery of a drive list whose drive is not ready, shared by the main
// window and the copy dialog: the critical message "Device is not accessible
// or ready" under the window's own title, then (unless only reporting) the
// drive list goes to C:, running its change handler nested, and then to the
// drive of the folder list's path, so that it shows the drive the folder list
// ends on. A step that fails is passed over.
void DriveNotReady(platform::Services& services, const QString& title, platform::DriveListBox& drives,
                   const platform::DirListBox& folders, DriveFallback fallback);

}  // namespace main_window
