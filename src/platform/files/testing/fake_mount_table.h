#pragma once

#include "platform/files/mount_table.h"

namespace platform::testing {

// Mounts that change when the test says so.
class FakeMountTable : public MountTable {
public:
    std::vector<DriveInfo> Drives() const override { return offered; }
    // The host now offers these drives, and says so.
    void Offer(std::vector<DriveInfo> drives) {
        offered = std::move(drives);
        if (changed) changed();
    }
    std::vector<DriveInfo> offered;
};

}  // namespace platform::testing
