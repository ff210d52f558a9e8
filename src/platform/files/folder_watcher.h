#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace platform {

// What happened on disk to one name of a watched folder. A rename is the old
// name removed and the new one added; Lost says the host dropped changes, so
// only a fresh read of the folder tells what it holds.
struct FolderChange {
    enum class Kind { Added, Removed, Rewritten, Lost };
    Kind kind;
    QString name;  // "" for Lost
    bool operator==(const FolderChange&) const = default;
};

// Watches one host folder at a time and reports its changes on the GUI
// thread, gathered into batches so that a burst costs one report, not one per
// file.
class FolderWatcher {
public:
    virtual ~FolderWatcher() = default;
    // Watches this folder instead of the one before; "" watches none. A folder
    // that cannot be watched is watched no longer, and reports nothing.
    virtual void Watch(const QString& hostFolder) = 0;

    // The changes since the last batch, in the order they happened.
    std::function<void(const std::vector<FolderChange>&)> changed;
};

}  // namespace platform
