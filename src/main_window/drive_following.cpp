#include "main_window/form1.h"

#include "platform/files/drive_table.h"

namespace main_window {

void Form1::FollowDrives(platform::MountTable& mounts) {
    mounts_ = &mounts;
    mounts.changed = [this] { MountsChanged(); };
    leavesDriveAfterShow_ = browse.showChanged.Subscribe([this] { LeaveDriveGone(); });
}

void Form1::MountsChanged() {
    if (!services.drives.Follow(mounts_->Drives())) return;
    Drive1.Refresh();
    LeaveDriveGone();
}

// As when the user picks a drive that is not ready: the message, then C:.
// A show runs on to its end first, its slides failing as files gone do.
void Form1::LeaveDriveGone() {
    if (browse.showPhase() != browse::BrowseModel::ShowPhase::None) return;
    if (!services.drives.knows(Drive1.Drive())) Drive1_Change();
}

}  // namespace main_window
