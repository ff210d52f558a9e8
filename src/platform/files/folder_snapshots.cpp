/*
 * Serves folder listings, read afresh on each call or, while at least one Hold lives, from the
 * snapshots kept in reads_. Holds nest: the first starts the caching and the last to go drops it.
 * Cached reads are also dropped when the thread's event loop is about to wait, so a listing after
 * the wait sees the disk anew.
 */
#include "platform/files/folder_snapshots.h"

#include "platform/core/error.h"
#include "platform/files/wildcard.h"

#include <QAbstractEventDispatcher>

namespace platform {

FolderSnapshots::Hold::Hold(FolderSnapshots& owner) : owner_(owner) { owner_.take(); }

FolderSnapshots::Hold::~Hold() { owner_.release(); }

void FolderSnapshots::take() {
    if (holds_++ > 0) return;
    // Without an event dispatcher in this thread, the reads stay until the last release.
    if (QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance()) {
        waitWatch_ = QObject::connect(events, &QAbstractEventDispatcher::aboutToBlock, [this] { reads_.clear(); });
    }
}

void FolderSnapshots::release() {
    if (--holds_ > 0) return;
    QObject::disconnect(waitWatch_);
    reads_.clear();
}

// The reference points into reads_, so it must not be used after a clear().
FolderSnapshots::Read& FolderSnapshots::read(const QString& hostFolder) {
    auto found = reads_.find(hostFolder);
    if (found != reads_.end()) return *found;
    Read read;
    try {
        read.snapshot.emplace(hostFolder);
    } catch (const Error& error) { read.error = error.what(); }
    return *reads_.emplace(hostFolder, std::move(read));
}

bool FolderSnapshots::Readable(const QString& hostFolder) {
    if (holds_ > 0) return read(hostFolder).snapshot.has_value();
    try {
        const FolderSnapshot probe(hostFolder);
        return true;
    } catch (const Error&) { return false; }
}

QStringList FolderSnapshots::Folders(const QString& hostFolder) {
    if (holds_ == 0) return FolderSnapshot(hostFolder).Folders();
    Read& folder = read(hostFolder);
    if (!folder.snapshot) throw Error(folder.error);
    if (!folder.folders) folder.folders = folder.snapshot->Folders();
    return *folder.folders;
}

QStringList FolderSnapshots::Files(const QString& hostFolder, const QString& pattern) {
    if (holds_ == 0) return FolderSnapshot(hostFolder).Files(WildcardPattern(pattern));
    Read& folder = read(hostFolder);
    if (!folder.snapshot) throw Error(folder.error);
    // Results are kept under the pattern's exact text: "*.bmp" and "*.BMP" are matched separately,
    // though from one read.
    auto found = folder.files.find(pattern);
    if (found == folder.files.end())
        found = folder.files.insert(pattern, folder.snapshot->Files(WildcardPattern(pattern)));
    return *found;
}

}  // namespace platform
