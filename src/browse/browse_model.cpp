#include "browse/browse_model.h"

#include "platform/files/folder_reader.h"
#include "platform/files/wildcard.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace browse {

namespace {

// As a folder read keeps them: no hidden names, none a Windows path cannot carry.
bool Listable(const QString& name) { return !name.isEmpty() && !name.startsWith(u'.') && !name.contains(u'\\'); }

struct Keyed {
    QString folded;
    QString name;
};

bool Before(const Keyed& a, const Keyed& b) { return platform::InNameOrder(a.folded, a.name, b.folded, b.name); }

}  // namespace

void BrowseModel::setListing(Listing listing) {
    listing_ = std::move(listing);
    folded_.clear();  // folded when a change first needs it, so that a refresh pays nothing for it
    listed.Notify();
    setSelected({});
}

// The names are folded once per listing, when the first change needs them.
void BrowseModel::EnsureFolded() {
    if (folded_.size() == static_cast<std::size_t>(listing_.names.size())) return;
    folded_.clear();
    folded_.reserve(static_cast<std::size_t>(listing_.names.size()));
    for (const QString& name : listing_.names) folded_.push_back(name.toCaseFolded());
}

int BrowseModel::RowOf(const QString& name) {
    EnsureFolded();
    const Keyed key{name.toCaseFolded(), name};
    int low = 0;
    int high = static_cast<int>(listing_.names.size());
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const Keyed entry{folded_[static_cast<std::size_t>(middle)], listing_.names[middle]};
        if (Before(entry, key)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low < listing_.names.size() && listing_.names[low] == name ? low : -1;
}

// Only the last word on each name counts: a file written and renamed away
// within one batch was never there. A name added where one is listed (a save
// that renames its new copy over the old file) is that file rewritten.
void BrowseModel::Follow(const std::vector<platform::FolderChange>& changes) {
    using Kind = platform::FolderChange::Kind;
    struct Fate {
        bool present = false;
        bool written = false;
    };
    QHash<QString, Fate> fates;
    QStringList mentioned;
    for (const platform::FolderChange& change : changes) {
        if (change.kind == Kind::Lost || !Listable(change.name)) continue;
        auto found = fates.find(change.name);
        if (found == fates.end()) {
            found = fates.insert(change.name, Fate{});
            mentioned.push_back(change.name);
        }
        found->present = change.kind != Kind::Removed;
        found->written = found->written || change.kind != Kind::Removed;
    }
    const platform::WildcardPattern pattern(listing_.pattern);
    QStringList added, removed, written;
    for (const QString& name : mentioned) {
        const Fate fate = fates.value(name);
        const bool isListed = RowOf(name) >= 0;
        if (fate.present && !isListed && pattern.matches(name)) added.push_back(name);
        if (!fate.present && isListed) removed.push_back(name);
        if (fate.present && isListed && fate.written) written.push_back(name);
    }
    Merge(added, removed, written);
}

void BrowseModel::Relist(const QStringList& names) {
    EnsureFolded();
    QStringList added, removed;
    const QStringList& old = listing_.names;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < old.size() || j < names.size()) {
        const Keyed now = j < names.size() ? Keyed{names[j].toCaseFolded(), names[j]} : Keyed{};
        if (j == names.size() || (i < old.size() && Before({folded_[static_cast<std::size_t>(i)], old[i]}, now))) {
            removed.push_back(old[i++]);
        } else if (i == old.size() || old[i] != names[j]) {
            added.push_back(names[j++]);
        } else {
            ++i;
            ++j;
        }
    }
    Merge(added, removed, {});
}

// One pass over the listing, whatever the number of changes: a burst costs
// about what one name costs, plus sorting the names it brings.
void BrowseModel::Merge(const QStringList& added, const QStringList& removed, const QStringList& written) {
    if (!added.isEmpty() || !removed.isEmpty()) {
        std::vector<Keyed> incoming;
        incoming.reserve(static_cast<std::size_t>(added.size()));
        for (const QString& name : added) incoming.push_back({name.toCaseFolded(), name});
        std::sort(incoming.begin(), incoming.end(), Before);
        std::vector<int> gone;
        for (const QString& name : removed) gone.push_back(RowOf(name));
        std::sort(gone.begin(), gone.end());

        const QStringList& old = listing_.names;
        const auto count = static_cast<int>(old.size());
        QStringList names;
        std::vector<QString> folded;
        names.reserve(old.size() + added.size());
        folded.reserve(static_cast<std::size_t>(names.capacity()));
        ListingEdit edit;
        auto next = incoming.begin();
        auto nextGone = gone.begin();
        for (int row = 0; row <= count; ++row) {
            while (next != incoming.end() &&
                   (row == count || Before(*next, {folded_[static_cast<std::size_t>(row)], old[row]}))) {
                edit.added.push_back(static_cast<int>(names.size()));
                names.push_back(next->name);
                folded.push_back(std::move(next->folded));
                ++next;
            }
            if (row == count) break;
            if (nextGone != gone.end() && *nextGone == row) {
                edit.removed.push_back(row);
                ++nextGone;
                continue;
            }
            names.push_back(old[row]);
            folded.push_back(folded_[static_cast<std::size_t>(row)]);
        }
        listing_.names = std::move(names);
        folded_ = std::move(folded);
        followed.Notify(edit);
        if (removed.contains(selected_)) setSelected({});
    }
    for (const QString& name : written) rewritten.Notify(name);
}

void BrowseModel::setSelected(const QString& name) {
    if (name == selected_) return;
    selected_ = name;
    selectionChanged.Notify();
}

void BrowseModel::setShown(Shown shown) {
    if (shown.path == shown_.path && shown.picture == shown_.picture) return;
    shown_ = std::move(shown);
    shownChanged.Notify();
}

void BrowseModel::ShowStarted() {
    phase_ = ShowPhase::Running;
    slide_.clear();
    showChanged.Notify();
}

void BrowseModel::ShowPaused() {
    if (phase_ != ShowPhase::Running) return;
    phase_ = ShowPhase::Paused;
    showChanged.Notify();
}

void BrowseModel::ShowResumed() {
    if (phase_ != ShowPhase::Paused) return;
    phase_ = ShowPhase::Running;
    showChanged.Notify();
}

void BrowseModel::SlideShown(const QString& path) {
    slide_ = path;
    slideShown.Notify(path);
}

void BrowseModel::ShowEnded() {
    if (phase_ == ShowPhase::None) return;
    phase_ = ShowPhase::None;
    slide_.clear();
    showChanged.Notify();
}

}  // namespace browse
