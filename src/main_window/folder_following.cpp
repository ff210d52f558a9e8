#include "main_window/form1.h"

#include "platform/core/error.h"
#include "platform/files/drive_table.h"
#include "platform/files/file_system.h"

#include <algorithm>

namespace main_window {

using Phase = browse::BrowseModel::ShowPhase;

// The watch moves with every listing a refresh reads, so it is always on the
// folder File1 lists.
void Form1::FollowFolder(platform::FolderWatcher& watcher) {
    watcher_ = &watcher;
    watcher.changed = [this](const std::vector<platform::FolderChange>& changes) { FolderChanged(changes); };
    const auto watchListed = [this] {
        const QString& folder = browse.listing().folder;
        try {
            watcher_->Watch(folder.isEmpty() ? QString() : services.drives.toHost(folder));
        } catch (const platform::Error&) { watcher_->Watch({}); }  // its drive went away
    };
    movesWatch_ = browse.listed.Subscribe(watchListed);
    watchListed();
}

// When the host lost track of some changes, the folder is read again and
// the difference merged, as changes are. The previewed file gone takes the
// preview with it, as if nothing were selected.
void Form1::FolderChanged(const std::vector<platform::FolderChange>& changes) {
    const bool lost = std::any_of(changes.begin(), changes.end(), [](const platform::FolderChange& change) {
        return change.kind == platform::FolderChange::Kind::Lost;
    });
    if (lost) {
        try {
            const auto& listing = browse.listing();
            browse.Relist(services.files.Files(listing.folder, listing.pattern));
        } catch (const platform::Error&) {}  // the folder itself is gone: the lists keep what they show
    } else {
        browse.Follow(changes);
    }
    const bool previewing = previewLoad_.Pending() || !browse.shown().path.isEmpty();
    if (browse.showPhase() == Phase::None && browse.selected().isEmpty() && previewing) {
        AbandonPreview();
        ShowNoFile();
    }
}

// File2 is the show's playlist: while a show exists it keeps the entries and
// marks Run gave it, and files added wait for the next Run.
void Form1::ListingFollowed(const browse::BrowseModel::ListingEdit& edit) {
    const auto& listing = browse.listing();
    for (platform::FileListBox* list : {&File1, &File2}) {
        if (list == &File2 && browse.showPhase() != Phase::None) continue;
        if (list->Path() == listing.folder && list->Pattern() == listing.pattern) {
            list->Follow(listing.names, edit.removed, edit.added);
        }
    }
}

void Form1::FileRewritten(const QString& name) {
    if (browse.showPhase() != Phase::None || name != browse.selected()) return;
    reloadedForRender_ = false;  // a new version of the file
    ReloadPreview();
}

// Once, so that a picture that cannot draw at some size for another reason
// is not loaded again and again.
void Form1::PreviewRenderFailed() {
    if (browse.showPhase() != Phase::None || browse.shown().path.isEmpty() || reloadedForRender_) return;
    reloadedForRender_ = true;
    ReloadPreview();
}

}  // namespace main_window
