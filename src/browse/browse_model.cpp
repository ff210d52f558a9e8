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

// A few changes are looked up and put in place one by one, folding only the
// names a search meets; more fold the whole listing once and merge in one
// pass, so a burst costs about one pass over the listing.
constexpr qsizetype kOneByOne = 64;

std::vector<QString> Folded(const QStringList& names) {
    std::vector<QString> folded;
    folded.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& name : names) folded.push_back(name.toCaseFolded());
    return folded;
}

// Where the key is, or would go, in the sorted names; `folded` holds them
// case-folded, or is empty to have them folded as the search meets them.
int LowerBound(const QStringList& names, const std::vector<QString>& folded, const Keyed& key) {
    int low = 0;
    int high = static_cast<int>(names.size());
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const QString& name = names[middle];
        const Keyed entry{folded.empty() ? name.toCaseFolded() : folded[static_cast<std::size_t>(middle)], name};
        if (Before(entry, key)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

int RowOf(const QStringList& names, const std::vector<QString>& folded, const QString& name) {
    const int row = LowerBound(names, folded, {name.toCaseFolded(), name});
    return row < names.size() && names[row] == name ? row : -1;
}

}  // namespace

void BrowseModel::setListing(Listing listing) {
    listing_ = std::move(listing);
    folded_.clear();
    listed.Notify();
    setSelected({});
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
    const std::vector<QString> unfolded;
    const std::vector<QString>& folded = mentioned.size() > kOneByOne ? FoldedListing() : unfolded;
    const platform::WildcardPattern pattern(listing_.pattern);
    QStringList added, written;
    std::vector<int> gone;
    for (const QString& name : mentioned) {
        const Fate fate = fates.value(name);
        const int row = RowOf(listing_.names, folded, name);
        if (fate.present && row < 0 && pattern.matches(name)) added.push_back(name);
        if (!fate.present && row >= 0) gone.push_back(row);
        if (fate.present && row >= 0 && fate.written) written.push_back(name);
    }
    Merge(added, std::move(gone), folded);
    for (const QString& name : written) rewritten.Notify(name);
}

void BrowseModel::Relist(const QStringList& names) {
    const std::vector<QString>& folded = FoldedListing();
    const QStringList& old = listing_.names;
    QStringList added;
    std::vector<int> gone;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < old.size() || j < names.size()) {
        const Keyed now = j < names.size() ? Keyed{names[j].toCaseFolded(), names[j]} : Keyed{};
        if (j == names.size() || (i < old.size() && Before({folded[static_cast<std::size_t>(i)], old[i]}, now))) {
            gone.push_back(static_cast<int>(i++));
        } else if (i == old.size() || old[i] != names[j]) {
            added.push_back(names[j++]);
        } else {
            ++i;
            ++j;
        }
    }
    Merge(added, std::move(gone), folded);
}

const std::vector<QString>& BrowseModel::FoldedListing() {
    if (folded_.size() != static_cast<std::size_t>(listing_.names.size())) folded_ = Folded(listing_.names);
    return folded_;
}

// `gone` are rows of the listing; `folded` is the listing case-folded, or
// empty for a few changes, which are then made in place.
void BrowseModel::Merge(const QStringList& added, std::vector<int> gone, const std::vector<QString>& folded) {
    if (added.isEmpty() && gone.empty()) return;
    std::vector<Keyed> incoming;
    incoming.reserve(static_cast<std::size_t>(added.size()));
    for (const QString& name : added) incoming.push_back({name.toCaseFolded(), name});
    std::sort(incoming.begin(), incoming.end(), Before);
    std::sort(gone.begin(), gone.end());
    const int selectedRow = selected_.isEmpty() ? -1 : RowOf(listing_.names, folded, selected_);
    ListingEdit edit;
    edit.removed = gone;
    if (folded.empty()) {
        QStringList& names = listing_.names;
        folded_.clear();
        for (auto row = gone.rbegin(); row != gone.rend(); ++row) names.removeAt(*row);
        // In ascending order each lands after the one before, whose row then stays.
        for (const Keyed& name : incoming) {
            const int row = LowerBound(names, {}, name);
            names.insert(row, name.name);
            edit.added.push_back(row);
        }
    } else {
        const QStringList& old = listing_.names;
        const auto count = static_cast<int>(old.size());
        QStringList names;
        std::vector<QString> namesFolded;
        names.reserve(old.size() + added.size());
        namesFolded.reserve(static_cast<std::size_t>(names.capacity()));
        auto next = incoming.begin();
        auto nextGone = gone.begin();
        for (int row = 0; row <= count; ++row) {
            while (next != incoming.end() &&
                   (row == count || Before(*next, {folded[static_cast<std::size_t>(row)], old[row]}))) {
                edit.added.push_back(static_cast<int>(names.size()));
                names.push_back(next->name);
                namesFolded.push_back(std::move(next->folded));
                ++next;
            }
            if (row == count) break;
            if (nextGone != gone.end() && *nextGone == row) {
                ++nextGone;
                continue;
            }
            names.push_back(old[row]);
            namesFolded.push_back(folded[static_cast<std::size_t>(row)]);
        }
        listing_.names = std::move(names);
        folded_ = std::move(namesFolded);
    }
    followed.Notify(edit);
    if (selectedRow >= 0 && std::binary_search(gone.begin(), gone.end(), selectedRow)) setSelected({});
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
