#pragma once

#include "platform/files/folder_watcher.h"

namespace platform::testing {

// A watcher that reports what the test says, when it says so.
class FakeFolderWatcher : public FolderWatcher {
public:
    void Watch(const QString& hostFolder) override { watched = hostFolder; }
    void Report(const std::vector<FolderChange>& changes) const {
        if (changed) changed(changes);
    }
    QString watched;
};

}  // namespace platform::testing
