#include "platform/ui/list_controls.h"

#include "platform/core/error.h"
#include "platform/core/paths.h"
#include "platform/files/file_system.h"
#include "platform/ui/list_icons.h"
#include "platform/ui/pixels.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QListView>
#include <QMouseEvent>
#include <QSet>
#include <QStringListModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <utility>

namespace platform {

namespace {

// Runs a step with a flag raised, so that signals Qt emits for our own
// changes are not taken for the user's.
class Busy {
public:
    explicit Busy(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~Busy() { flag_ = old_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    bool& flag_;
    bool old_;
};

// A drop-down list. Given a back colour of its own by the design, it fills
// its field flat in that colour, as a list does; Qt's styles would shade it
// as a button, lighter than the colour asked for.
class DropDownList : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!testAttribute(Qt::WA_SetPalette)) {
            QComboBox::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.editable = true;  // the style's field: flat, in the base colour
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        option.editable = false;
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

// A press that hits no entry keeps the selection (Qt's single selection would
// clear it), and so does dragging from an entry out onto the blank.
template <class View>
class KeepsSelection : public View {
public:
    using View::View;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (hitsEntry(event)) View::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() == Qt::NoButton || hitsEntry(event)) View::mouseMoveEvent(event);
    }

private:
    bool hitsEntry(const QMouseEvent* event) const { return this->indexAt(event->position().toPoint()).isValid(); }
};

// A list reads its start folder only when something needs its entries or it
// first shows: a window that lists another folder or pattern before it shows
// (as the main window does at start-up) never reads it for nothing.
template <class View>
class ReadsWhenShown : public View {
public:
    using View::View;
    std::function<void()> onShow;

protected:
    void showEvent(QShowEvent* event) override {
        if (onShow) onShow();
        View::showEvent(event);
    }
};

class FileView : public ReadsWhenShown<KeepsSelection<QListView>> {
public:
    FileView(bool& clickRaised, QWidget* parent) : ReadsWhenShown(parent), clickRaised_(clickRaised) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        clickRaised_ = false;
        ReadsWhenShown::mousePressEvent(event);
    }
    // A name the list cuts, or shows only in part, is its entry's tool tip.
    bool viewportEvent(QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return ReadsWhenShown::viewportEvent(event);
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && Cut(index)) {
            QToolTip::showText(help->globalPos(), PlainToolTip(index.data().toString()), viewport(), visualRect(index));
        } else {
            QToolTip::hideText();
        }
        return true;
    }

private:
    bool Cut(const QModelIndex& index) const {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QRect shown = visualRect(index);
        return itemDelegate()->sizeHint(option, index).width() > shown.width() || shown.left() < 0 ||
               shown.right() >= viewport()->width();
    }
    bool& clickRaised_;
};

// The folder list is always open down to the current folder: there is no
// branch to fold, so none is drawn.
class FolderTree : public ReadsWhenShown<KeepsSelection<QTreeWidget>> {
public:
    using ReadsWhenShown::ReadsWhenShown;

protected:
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
};

}  // namespace

ComboBox::ComboBox(Container& parent, QString name, Place place)
    : Control(parent, std::move(name), place, new DropDownList(parent.clientWidget()), true) {
    auto* combo = static_cast<QComboBox*>(widget());
    combo->setEditable(false);
    QObject::connect(combo, &QComboBox::activated, context(), [this](int) { Click.RaiseFromUser(); });
}

void ComboBox::AddItem(const QString& item) { static_cast<QComboBox*>(widget())->addItem(item); }

QString ComboBox::Text() const { return static_cast<QComboBox*>(widget())->currentText(); }

void ComboBox::setText(const QString& text) {
    auto* combo = static_cast<QComboBox*>(widget());
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) throw Error("Text property is read-only");
    combo->setCurrentIndex(index);
    Click.Raise();
}

DriveListBox::DriveListBox(Container& parent, QString name, Place place, DriveTable& drives)
    : Control(parent, std::move(name), place, new DropDownList(parent.clientWidget()), true), drives_(drives) {
    auto* combo = static_cast<QComboBox*>(widget());
    drive_ = drives_.currentDrive();
    Refresh();
    QObject::connect(combo, &QComboBox::activated, context(), [this, combo](int index) {
        const QString picked = combo->itemData(index).toString();
        if (picked == drive_) return;
        drive_ = picked;
        Change.RaiseFromUser();
    });
}

void DriveListBox::Refresh() {
    auto* combo = static_cast<QComboBox*>(widget());
    combo->clear();
    for (const DriveInfo& drive : drives_.drives()) {
        const QString text =
            drive.label.isEmpty() ? drive.letter : drive.letter + QStringLiteral(" [") + drive.label + ']';
        combo->addItem(DriveIcon(), text, drive.letter);
    }
    combo->setCurrentIndex(combo->findData(drive_));
}

void DriveListBox::setDrive(const QString& path) {
    auto* combo = static_cast<QComboBox*>(widget());
    const QString drive = DriveOfPath(path);
    const int index = combo->findData(drive);
    if (index < 0) throw Error("Device unavailable");
    if (drive == drive_) return;
    drive_ = drive;
    combo->setCurrentIndex(index);
    Change.Raise();
}

DirListBox::DirListBox(Container& parent, QString name, Place place, FileSystem& files)
    : Control(parent, std::move(name), place, new FolderTree(parent.clientWidget()), true), files_(files) {
    auto* tree = static_cast<QTreeWidget*>(widget());
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setIndentation(12);
    tree->setUniformRowHeights(true);
    tree->setAccessibleName(QStringLiteral("Folders"));
    auto open = [this](QTreeWidgetItem* item) {
        if (item == nullptr) return;
        const auto once = files_.ReadOnce();  // the new path's read serves the refresh it raises
        try {
            setPath(item->data(0, Qt::UserRole).toString());
        } catch (const Error&) {
            try {
                Refresh();  // the folder went away: show what is there now
            } catch (const Error&) {}
        }
    };
    QObject::connect(tree, &QTreeWidget::itemActivated, context(), [open](QTreeWidgetItem* item, int) { open(item); });
    path_ = files_.drives().currentDirectory();
    static_cast<FolderTree*>(tree)->onShow = [this] { showStart(); };
}

void DirListBox::showStart() {
    if (shown_) return;
    QStringList subFolders;
    try {
        subFolders = files_.SubFolders(path_);
    } catch (const Error&) {
        // an unreadable start folder is shown without its sub-folders
    }
    show(path_, subFolders);
}

void DirListBox::setPath(const QString& path) {
    const QString absolute = files_.drives().absolute(path);
    const QStringList subFolders = files_.SubFolders(absolute);
    if (absolute == path_) return;
    show(absolute, subFolders);
    Change.Raise();
}

void DirListBox::Refresh() { show(path_, files_.SubFolders(path_)); }

void DirListBox::show(const QString& path, const QStringList& subFolders) {
    path_ = path;
    shown_ = true;
    auto* tree = static_cast<QTreeWidget*>(widget());
    const QIcon openIcon = OpenFolderIcon();
    const QIcon closedIcon = ClosedFolderIcon();
    tree->clear();
    // "C:\Pics\2024" -> "C:\", "Pics", "2024"
    QStringList parts = path.split('\\', Qt::SkipEmptyParts);
    QString walked = parts.takeFirst() + '\\';
    auto* item = new QTreeWidgetItem(tree, {walked});
    item->setData(0, Qt::UserRole, walked);
    item->setIcon(0, openIcon);
    for (const QString& part : parts) {
        walked = JoinPath(walked, part);
        item = new QTreeWidgetItem(item, {part});
        item->setData(0, Qt::UserRole, walked);
        item->setIcon(0, openIcon);
    }
    QTreeWidgetItem* current = item;
    QList<QTreeWidgetItem*> children;
    children.reserve(subFolders.size());
    for (const QString& name : subFolders) {
        auto* child = new QTreeWidgetItem({name});
        child->setData(0, Qt::UserRole, JoinPath(path, name));
        child->setIcon(0, closedIcon);
        children.append(child);
    }
    current->addChildren(children);
    tree->expandAll();
    tree->setCurrentItem(current);
}

FileListBox::FileListBox(Container& parent, QString name, Place place, FileSystem& files, bool multiSelect)
    : Control(parent, std::move(name), place, new FileView(clickRaised_, parent.clientWidget()), true),
      files_(files),
      model_(new QStringListModel(widget())),
      multiSelect_(multiSelect) {
    auto* view = static_cast<QListView*>(widget());
    view->setModel(model_);
    view->setUniformItemSizes(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(multiSelect ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    view->setAccessibleName(QStringLiteral("Files"));
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, context(),
                     [this](const QItemSelection& selected, const QItemSelection& deselected) {
                         if (listing_) return;
                         for (const QModelIndex& index : selected.indexes()) marks_[index.row()] = true;
                         for (const QModelIndex& index : deselected.indexes()) marks_[index.row()] = false;
                         if (selected.isEmpty()) return;
                         clickRaised_ = true;
                         Click.RaiseFromUser();
                     });
    // A click on the entry already selected changes no selection, yet it is a click.
    QObject::connect(view, &QListView::clicked, context(), [this](const QModelIndex&) {
        const bool raised = std::exchange(clickRaised_, false);
        if (!raised && !multiSelect_ && !FileName().isEmpty()) Click.RaiseFromUser();
    });
    QObject::connect(view, &QListView::doubleClicked, context(),
                     [this](const QModelIndex&) { DblClick.RaiseFromUser(); });
    path_ = files_.drives().currentDirectory();
    static_cast<FileView*>(view)->onShow = [this] { listStart(); };
}

// Entries are read on demand only once, from a const accessor too: the list
// shows the same entries whenever they are read, so reading late changes
// nothing a caller can tell.
void FileListBox::listStart() const {
    if (listed_) return;
    try {
        const_cast<FileListBox*>(this)->list(path_);
    } catch (const Error&) {
        // an unreadable start folder lists nothing
    }
    listed_ = true;
}

void FileListBox::setPath(const QString& path) {
    const QString absolute = files_.drives().absolute(path);
    if (absolute == path_) return;
    list(absolute);
}

void FileListBox::setPattern(const QString& pattern) {
    pattern_ = pattern;
    list(path_);
}

void FileListBox::Refresh() { list(path_); }

// Where the user stands in the list: the current entry and the one at the
// top of the view, by name and by row (for when the name is gone, the row
// that took its place).
struct FileListBox::ViewPlace {
    QString current;
    int currentRow = -1;
    QString top;
    int topRow = 0;
};

FileListBox::ViewPlace FileListBox::viewPlace() const {
    const auto* view = static_cast<QListView*>(widget());
    ViewPlace place;
    const QModelIndex current = view->currentIndex();
    if (current.isValid()) place = {names_.at(current.row()), current.row(), {}, 0};
    const QModelIndex top = view->indexAt(QPoint(1, 1));
    if (top.isValid() && top.row() > 0) {
        place.top = names_.at(top.row());
        place.topRow = top.row();
    }
    return place;
}

void FileListBox::restore(const ViewPlace& place) {
    auto* view = static_cast<QListView*>(widget());
    const auto rowOf = [this](const QString& name, int row) {
        if (name.isEmpty() || names_.isEmpty()) return -1;
        const auto found = names_.indexOf(name);
        return found >= 0 ? static_cast<int>(found) : std::min(row, static_cast<int>(names_.size()) - 1);
    };
    const int current = rowOf(place.current, place.currentRow);
    if (current >= 0) view->selectionModel()->setCurrentIndex(model_->index(current), QItemSelectionModel::NoUpdate);
    const int top = rowOf(place.top, place.topRow);
    if (top > 0) {
        view->scrollTo(model_->index(top), QAbstractItemView::PositionAtTop);
    } else {
        view->scrollToTop();
    }
}

// A fresh read of the folder shown keeps the user's place in it, though
// nothing stays selected: the next Down goes on from where the user was.
// Another folder shows from its top.
void FileListBox::list(const QString& path) {
    QStringList names = files_.Files(path, pattern_);
    const ViewPlace place = listed_ && path == path_ ? viewPlace() : ViewPlace{};
    listed_ = true;
    Busy busy(listing_);
    path_ = path;
    names_ = std::move(names);
    marks_.assign(names_.size(), false);
    model_->setStringList(names_);
    restore(place);
    Listed.Raise();
}

// Row by row while that is cheap: the view keeps its selection, current
// entry and the entry at its top (by persistent index) itself. A burst
// replaces the entries, and puts the selection, marks and place back by name.
void FileListBox::Follow(const QStringList& names, const std::vector<int>& removed, const std::vector<int>& added) {
    if (!listed_) return;  // still to be read, and the read will see the change
    constexpr std::size_t kRowByRow = 64;
    Busy busy(listing_);
    auto* view = static_cast<QListView*>(widget());
    if (removed.size() + added.size() > kRowByRow) {
        const ViewPlace place = viewPlace();
        replaceEntries(names);
        restore(place);
        return;
    }
    const QModelIndex topNow = view->indexAt(QPoint(1, 1));
    const QPersistentModelIndex top(topNow.row() > 0 ? topNow : QModelIndex());
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    const int selectedRow = multiSelect_ || selected.isEmpty() ? -1 : selected.first().row();
    for (auto row = removed.rbegin(); row != removed.rend(); ++row) {
        model_->removeRows(*row, 1);
        marks_.erase(marks_.begin() + *row);
    }
    for (const int row : added) {
        model_->insertRows(row, 1);
        model_->setData(model_->index(row), names.at(row));
        marks_.insert(marks_.begin() + row, false);
    }
    names_ = names;
    // The view selects the next entry in place of one removed; a file gone is not replaced.
    if (std::binary_search(removed.begin(), removed.end(), selectedRow)) view->selectionModel()->clearSelection();
    if (top.isValid()) view->scrollTo(top, QAbstractItemView::PositionAtTop);
}

void FileListBox::replaceEntries(QStringList names) {
    auto* view = static_cast<QListView*>(widget());
    const QString selected = multiSelect_ ? QString() : FileName();
    QSet<QString> marked;
    for (qsizetype i = 0; i < names_.size(); ++i) {
        if (marks_[static_cast<std::size_t>(i)]) marked.insert(names_[i]);
    }
    names_ = std::move(names);
    marks_.assign(names_.size(), false);
    if (!marked.isEmpty()) {
        for (qsizetype i = 0; i < names_.size(); ++i) marks_[static_cast<std::size_t>(i)] = marked.contains(names_[i]);
    }
    model_->setStringList(names_);
    const auto row = selected.isEmpty() ? -1 : names_.indexOf(selected);
    if (row >= 0) view->selectionModel()->select(model_->index(static_cast<int>(row)), QItemSelectionModel::Select);
}

const QStringList& FileListBox::Entries() const {
    listStart();
    return names_;
}

QString FileListBox::FileName() const {
    if (multiSelect_) return {};
    listStart();
    const QModelIndexList selected = static_cast<QListView*>(widget())->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QString() : names_.at(selected.first().row());
}

int FileListBox::ListCount() const {
    listStart();
    return static_cast<int>(names_.size());
}

void FileListBox::checkIndex(int index) const {
    if (index < 0 || index >= ListCount()) throw Error("Invalid property array index");
}

QString FileListBox::List(int index) const {
    checkIndex(index);
    return names_.at(index);
}

bool FileListBox::Selected(int index) const {
    checkIndex(index);
    return marks_[static_cast<std::size_t>(index)];
}

void FileListBox::setSelected(int index, bool selected) {
    checkIndex(index);
    marks_[static_cast<std::size_t>(index)] = selected;
}

void FileListBox::setListIndex(int index) {
    checkIndex(index);
    auto* view = static_cast<QListView*>(widget());
    const QModelIndex entry = model_->index(index);
    {
        Busy busy(listing_);  // the program raises the one Click itself
        view->selectionModel()->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    }
    marks_.assign(marks_.size(), false);
    marks_[static_cast<std::size_t>(index)] = true;
    view->scrollTo(entry);
    Click.Raise();
}

}  // namespace platform
