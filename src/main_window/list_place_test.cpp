#include "main_window/form1.h"

#include "main_window/form1_test_support.h"
#include "platform/ui/testing/user_input.h"

#include <gtest/gtest.h>

#include <QListView>
#include <QScrollBar>
#include <QTest>

namespace main_window {
namespace {

using platform::testing::ClickFileEntry;
using platform::testing::OpenFolder;

// A folder of more pictures than the file list shows at once, with one that
// is no picture in the middle.
class ListPlace : public testing::MainWindowTest {
protected:
    void SetUp() override {
        desktop.mkdir("C:\\Pics");
        for (int i = 0; i < 60; ++i) desktop.write(Name(i), testing::Bmp(4, 4));
        desktop.write("C:\\Pics\\p30.bmp", "no bitmap here");
        desktop.drives.setCurrentFolder("C:\\Pics");
        Start();
    }
    static QString Name(int i) { return QString("C:\\Pics\\p%1.bmp").arg(i, 2, 10, QChar('0')); }
    QListView* view() { return static_cast<QListView*>(form->File1.widget()); }
    QString TopEntry() {
        const QModelIndex top = view()->indexAt(QPoint(1, 1));
        return top.isValid() ? top.data().toString() : QString();
    }
};

TEST_F(ListPlace, AFolderComeBackToShowsFromItsTop) {
    ClickFileEntry(form->File1, "p00.bmp");
    view()->scrollToBottom();
    ASSERT_NE(TopEntry(), "p00.bmp");
    OpenFolder(form->Dir1, "C:\\");
    OpenFolder(form->Dir1, "C:\\Pics");
    EXPECT_EQ(TopEntry(), "p00.bmp");
    EXPECT_EQ(view()->verticalScrollBar()->value(), 0);
}

// The broken file's message and the refresh behind it leave the list where
// it was, so the user goes on past the broken file with the keyboard.
TEST_F(ListPlace, AfterABrokenFileTheNextDownSelectsTheFileAfterIt) {
    form->File1.setListIndex(29);
    view()->scrollTo(view()->model()->index(29, 0), QAbstractItemView::PositionAtTop);
    ASSERT_EQ(TopEntry(), "p29.bmp");
    desktop.messages.shown.clear();
    form->File1.setListIndex(30);
    ASSERT_EQ(desktop.messages.shown.size(), 1U);
    EXPECT_EQ(form->File1.FileName(), "") << "the refresh leaves nothing selected";
    EXPECT_EQ(TopEntry(), "p29.bmp");
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_Down);
    EXPECT_EQ(form->File1.FileName(), "p31.bmp");
    EXPECT_EQ(form->Caption(), "Quorvane Preview by Dervin - p31.bmp");
}

}  // namespace
}  // namespace main_window
