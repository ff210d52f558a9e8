#include "platform/files/mount_table.h"

#include "platform/files/host_drives.h"

#include <QSocketNotifier>

#include <fcntl.h>

namespace platform {

HostMounts::HostMounts() : mountInfo_(OpenFile("/proc/self/mountinfo", O_RDONLY)) {
    if (!mountInfo_.valid()) return;
    changes_ = std::make_unique<QSocketNotifier>(mountInfo_.get(), QSocketNotifier::Exception);
    QObject::connect(changes_.get(), &QSocketNotifier::activated, [this] {
        if (changed) changed();
    });
}

HostMounts::~HostMounts() = default;

std::vector<DriveInfo> HostMounts::Drives() const { return HostDrives(); }

}  // namespace platform
