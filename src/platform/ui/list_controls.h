#pragma once

#include "platform/ui/control.h"

#include <QStringList>

#include <vector>

class QStringListModel;

namespace platform {

class DriveTable;
class FileSystem;

// A drop-down list the user can only pick from.
class ComboBox : public Control {
public:
    ComboBox(Container& parent, QString name, Place place);
    void AddItem(const QString& item);
    QString Text() const;
    // Selects the entry with this text and raises Click, also when it was
    // already selected. A text that is no entry raises Error.
    void setText(const QString& text);

    Event Click;
};

// The drives of the drive table; "c:" style drive names.
class DriveListBox : public Control {
public:
    DriveListBox(Container& parent, QString name, Place place, DriveTable& drives);
    QString Drive() const { return drive_; }
    // Takes the drive of a path or drive name; raises Change when it differs
    // from the one shown. An unknown drive raises Error.
    void setDrive(const QString& path);
    // Lists the drive table's drives again. The drive shown stays the drive,
    // also when the table no longer holds it, until another is set.
    void Refresh();

    Event Change;

private:
    DriveTable& drives_;
    QString drive_;
};

// The folder tree down to the current folder, then the current folder's sub-folders.
class DirListBox : public Control {
public:
    DirListBox(Container& parent, QString name, Place place, FileSystem& files);
    QString Path() const { return path_; }
    // A bare drive goes to that drive's current folder. A missing folder or a
    // drive that is not ready raises Error and changes nothing; a new path
    // raises Change.
    void setPath(const QString& path);
    // Re-reads the sub-folders; raises Error when the folder is gone.
    void Refresh();

    Event Change;

private:
    void showStart();
    void show(const QString& path, const QStringList& subFolders);
    FileSystem& files_;
    QString path_;
    bool shown_ = false;  // the tree shows path_; until then it is still to read
};

// The files of one folder that match a pattern. With multi-select each entry
// carries a mark of its own.
class FileListBox : public Control {
public:
    FileListBox(Container& parent, QString name, Place place, FileSystem& files, bool multiSelect);
    QString Path() const { return path_; }
    // Lists the folder; a missing one raises Error and keeps the old list.
    void setPath(const QString& path);
    QString Pattern() const { return pattern_; }
    void setPattern(const QString& pattern);
    void Refresh();
    // The entries, in their order.
    const QStringList& Entries() const;
    // Takes in what changed on disk: `names` are the entries now, `removed`
    // the rows taken out of the entries before and `added` the rows put into
    // the entries now, both ascending. The selection, the marks and the
    // entries in view stay where they are, and no event is raised.
    void Follow(const QStringList& names, const std::vector<int>& removed, const std::vector<int>& added);

    // The selected name, "" when none.
    QString FileName() const;
    int ListCount() const;
    // Raise Error for an index outside the list.
    QString List(int index) const;
    bool Selected(int index) const;
    void setSelected(int index, bool selected);
    // Makes the entry the selected one, in view, and raises Click, as a click
    // on it does. Raises Error for an index outside the list.
    void setListIndex(int index);

    Event Click;
    Event DblClick;
    Event Listed;  // the folder was read anew (a refresh, another path or pattern)

private:
    struct ViewPlace;
    void listStart() const;
    void list(const QString& path);
    ViewPlace viewPlace() const;
    void restore(const ViewPlace& place);
    void replaceEntries(QStringList names);
    void checkIndex(int index) const;

    FileSystem& files_;
    QStringListModel* model_;
    QString path_;
    QString pattern_ = QStringLiteral("*.*");
    QStringList names_;
    std::vector<bool> marks_;
    bool multiSelect_;
    mutable bool listed_ = false;  // the start folder is read when first needed
    bool listing_ = false;
    bool clickRaised_ = false;  // by the press of the click under way
};

}  // namespace platform
