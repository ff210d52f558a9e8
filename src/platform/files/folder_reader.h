#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace platform {

class WildcardPattern;

enum class EntryKind { File, Folder };

// The names of one kind of entry in a host folder, read in one pass, in no
// particular order. Hidden names (starting with "."), names holding "\" and
// names that are not valid text are left out. Links count as what they point
// to; a dangling link is left out. `accept` sees each name before the entry's
// kind is looked up, so rejected names cost no stat. Raises Error when the
// folder cannot be read.
QStringList ReadFolder(const QString& hostFolder, EntryKind kind, const std::function<bool(const QString&)>& accept);

// The name of a folder entry as a listing keeps it: none for hidden names
// (starting with "."), names holding "\" and names that are not valid text.
std::optional<QString> CarriedName(const char* raw);

// One read of a host folder (the same entries as ReadFolder keeps) from which
// its sub-folders and its files under any pattern are served. Each name is
// case-folded once, for both the matching and the sorting.
class FolderSnapshot {
public:
    // Raises Error when the folder cannot be read.
    explicit FolderSnapshot(const QString& hostFolder);
    // Both sorted as SortNames sorts.
    QStringList Folders() const;
    QStringList Files(const WildcardPattern& pattern) const;

private:
    struct Entry {
        QString name;
        QString folded;
        EntryKind kind;
    };
    static QStringList Sorted(std::vector<const Entry*> entries);

    std::vector<Entry> entries_;
};

// Without regard to case; names that differ only in case keep a fixed order.
void SortNames(QStringList& names);
// The order SortNames sorts in, for names already case-folded (a before b).
bool InNameOrder(const QString& foldedA, const QString& a, const QString& foldedB, const QString& b);

// The entry of the host folder whose name equals `name` without regard to
// case (the first in sorted order), or "" when there is none or the folder
// cannot be read.
QString FindIgnoringCase(const QString& hostFolder, const QString& name);

}  // namespace platform
