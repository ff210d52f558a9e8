#pragma once

#include "browse/notice.h"
#include "platform/files/folder_watcher.h"
#include "platform/picture_type/picture.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

namespace browse {

// The state of one browse, below the windows that show it: the listing of the
// folder shown (File1's entries, in File1's order, under its pattern), the
// entry selected, the picture previewed and the slide show's phase. The
// windows write into it as the user acts; changes on disk are merged into it;
// every change is announced, so any number of windows follow without knowing
// of each other. For the GUI thread only.
class BrowseModel {
public:
    struct Listing {
        QString folder;   // Windows path, "C:\Pics"
        QString pattern;  // File1's, "*.bmp;*.gif"
        QStringList names;
    };

    // Rows of the listing that a change on disk took out and put in.
    struct ListingEdit {
        std::vector<int> removed;  // rows of the listing before, ascending
        std::vector<int> added;    // rows of the listing after, ascending
        bool empty() const { return removed.empty() && added.empty(); }
    };

    struct Shown {
        QString path;                  // "" while nothing is previewed
        platform::PicturePtr picture;  // null while nothing is previewed
        QImage drawing;                // its drawing at the size shown, when it came with one
    };

    enum class ShowPhase { None, Running, Paused };

    // The listing. A refresh hands in what it read: `listed` follows.
    const Listing& listing() const { return listing_; }
    void setListing(Listing listing);
    // Merges changes on disk: an added name that passes the pattern takes its
    // sorted place, a removed one leaves; then `followed` tells which rows
    // moved. A selected entry removed is selected no longer (`selectionChanged`),
    // one rewritten is announced by `rewritten`. Lost changes are left to
    // Relist.
    void Follow(const std::vector<platform::FolderChange>& changes);
    // What a fresh read of the same folder and pattern found (sorted as the
    // folder lists sort): the difference is merged as changes on disk are.
    void Relist(const QStringList& names);

    // The entry selected in the listing, "" for none.
    const QString& selected() const { return selected_; }
    void setSelected(const QString& name);

    // The picture previewed (from a click or a slide) and its file.
    const Shown& shown() const { return shown_; }
    void setShown(Shown shown);

    // The slide show: its phase and the path of the slide it displays ("" before the first).
    ShowPhase showPhase() const { return phase_; }
    const QString& slide() const { return slide_; }
    void ShowStarted();
    void ShowPaused();
    void ShowResumed();
    void SlideShown(const QString& path);
    void ShowEnded();

    Notice<> listed;               // a refresh read the listing anew (perhaps another folder or pattern)
    Notice<ListingEdit> followed;  // changes on disk moved rows of the listing
    Notice<QString> rewritten;     // a listed file was written anew: its name
    Notice<> selectionChanged;     // selected() changed
    Notice<> shownChanged;         // shown() changed
    Notice<> showChanged;          // showPhase() changed: started, paused, resumed, ended
    Notice<QString> slideShown;    // the show put up this slide (its path)
    // A window asks the show to move by this many slides from the one shown
    // (the show keeps within its slides).
    Notice<int> showMoveAsked;

private:
    const std::vector<QString>& FoldedListing();
    void Merge(const QStringList& added, std::vector<int> gone, const std::vector<QString>& folded);

    Listing listing_;
    // The names case-folded, kept from one burst to the next (a copy
    // arrives in several); empty until a burst needs them.
    std::vector<QString> folded_;
    QString selected_;
    Shown shown_;
    ShowPhase phase_ = ShowPhase::None;
    QString slide_;
};

}  // namespace browse
