#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

enum class EntryKind { File, Folder };

// The names of one kind of entry in a host folder, read in one pass, in no
// particular order. Hidden names (starting with "."), names holding "\" and
// names that are not valid text are left out. Links count as what they point
// to; a dangling link is left out. `accept` sees each name before the entry's
// kind is looked up, so rejected names cost no stat. Raises Error when the
// folder cannot be read.
QStringList ReadFolder(const QString& hostFolder, EntryKind kind, const std::function<bool(const QString&)>& accept);

// Without regard to case; names that differ only in case keep a fixed order.
void SortNames(QStringList& names);

// The entry of the host folder whose name equals `name` without regard to
// case (the first in sorted order), or "" when there is none or the folder
// cannot be read.
QString FindIgnoringCase(const QString& hostFolder, const QString& name);

}  // namespace platform
