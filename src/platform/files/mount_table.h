#pragma once

#include "platform/core/posix_file.h"
#include "platform/files/drive_table.h"

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace platform {

// The drives the host offers, and word when its mounts change.
class MountTable {
public:
    virtual ~MountTable() = default;
    // "c:" first, then the media as FindDrives letters them; DriveTable::Follow
    // keeps the letters it gave before.
    virtual std::vector<DriveInfo> Drives() const = 0;

    // Runs on the GUI thread when something was mounted or unmounted.
    std::function<void()> changed;
};

// The host's mounts: the media mounted under /media/USER, /run/media/USER
// and /mnt, and the kernel's word (POLLPRI on /proc/self/mountinfo) when
// the mounts change. Without that file nothing is ever reported.
class HostMounts : public MountTable {
public:
    HostMounts();
    ~HostMounts() override;
    HostMounts(const HostMounts&) = delete;
    HostMounts& operator=(const HostMounts&) = delete;

    std::vector<DriveInfo> Drives() const override;

private:
    UniqueFd mountInfo_;
    std::unique_ptr<QSocketNotifier> changes_;
};

}  // namespace platform
