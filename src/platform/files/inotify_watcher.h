#pragma once

#include "platform/core/posix_file.h"
#include "platform/files/folder_watcher.h"

#include <QTimer>

#include <chrono>
#include <memory>

class QSocketNotifier;

namespace platform {

// A folder watcher over the host's inotify: one watch, on the folder shown,
// moved with it. The changes that arrive within `gather` of the first one
// are reported together, so a burst of files costs a report or two; only
// names of plain files (or links to them) are reported added or rewritten,
// and "rewritten" means closed after writing.
class InotifyWatcher : public FolderWatcher {
public:
    explicit InotifyWatcher(std::chrono::milliseconds gather = std::chrono::milliseconds(150));
    ~InotifyWatcher() override;
    InotifyWatcher(const InotifyWatcher&) = delete;
    InotifyWatcher& operator=(const InotifyWatcher&) = delete;

    void Watch(const QString& hostFolder) override;

private:
    void ReadEvents();
    void Deliver();

    UniqueFd inotify_;
    std::unique_ptr<QSocketNotifier> readable_;
    int watch_ = -1;
    QString folder_;
    QTimer gather_;
    std::vector<FolderChange> pending_;
};

}  // namespace platform
