/*
 * Plays a user's actions on the widgets behind the controls. Clicks on file entries, empty areas
 * and plain controls are sent as mouse events, while combo box picks and folder openings emit the
 * widget's signal directly. A target that cannot be found by name, text or path ends the test
 * program through qFatal.
 */
#include "platform/ui/testing/user_input.h"

#include "platform/ui/list_controls.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QListView>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace platform::testing {

namespace {

QRect EntryRect(FileListBox& list, const QString& name) {
    auto* view = static_cast<QListView*>(list.widget());
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        if (index.data().toString() == name) {
            // Scrolled into view first, as a row outside the viewport has a rectangle that a click
            // there cannot reach.
            view->scrollTo(index);
            return view->visualRect(index);
        }
    }
    qFatal("no entry %s", qPrintable(name));
}

void PickIndex(QComboBox* combo, int index) {
    // Both findText and findData give -1 when nothing matches.
    if (index < 0) qFatal("no such entry");
    combo->setCurrentIndex(index);
    // Setting the index from code does not emit activated, which Qt keeps for the user's own
    // choice.
    emit combo->activated(index);
}

}  // namespace

void ClickFileEntry(FileListBox& list, const QString& name) {
    auto* view = static_cast<QListView*>(list.widget());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, EntryRect(list, name).center());
}

void DoubleClickFileEntry(FileListBox& list, const QString& name) {
    auto* view = static_cast<QListView*>(list.widget());
    // Taken once, so both clicks land on the same point even if the first one changes the view.
    const QPoint at = EntryRect(list, name).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

void ClickEmptyAreaOf(Control& list) {
    auto* view = static_cast<QAbstractItemView*>(list.widget());
    // Two pixels in from the corner; the spot is empty only while the entries do not reach that
    // far.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->rect().bottomRight() - QPoint(2, 2));
}

void PickEntry(ComboBox& combo, const QString& text) {
    auto* box = static_cast<QComboBox*>(combo.widget());
    PickIndex(box, box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void PickDrive(DriveListBox& drives, const QString& drive) {
    auto* box = static_cast<QComboBox*>(drives.widget());
    PickIndex(box, box->findData(drive));
}

void OpenFolder(DirListBox& folders, const QString& path) {
    auto* tree = static_cast<QTreeWidget*>(folders.widget());
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == path) {
            emit tree->itemActivated(*it, 0);
            // Leaves at once, as a handler of the signal may have changed the tree under the
            // iterator.
            return;
        }
    }
    qFatal("no folder %s in the list", qPrintable(path));
}

void Click(Control& control) {
    QTest::mouseClick(control.widget(), Qt::LeftButton, {}, control.widget()->rect().center());
}

}  // namespace platform::testing
