#include "main_window/form1.h"

#include "main_window/form1_test_support.h"
#include "platform/files/test_printing.h"
#include "platform/files/testing/fake_folder_watcher.h"
#include "platform/ui/testing/user_input.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QListView>

namespace main_window {
namespace {

using Change = platform::FolderChange;
using Kind = Change::Kind;
using platform::testing::ClickFileEntry;
using platform::testing::PickEntry;

QStringList Entries(const platform::FileListBox& list) {
    QStringList names;
    for (int i = 0; i < list.ListCount(); ++i) names << list.List(i);
    return names;
}

// The window on C:\Pics under the filter "*.bmp", c.bmp previewed, the file
// list holding the focus, the folder followed through a fake watcher.
class Following : public testing::MainWindowTest {
protected:
    void SetUp() override {
        desktop.mkdir("C:\\Pics");
        for (const char* name : {"a.bmp", "c.bmp", "d.bmp"}) Write(name, testing::Bmp(40, 30));
        Write("notes.txt", "text");
        desktop.drives.setCurrentFolder("C:\\Pics");
        Start();
        form->FollowFolder(watcher);
        PickEntry(form->Combo1, "*.bmp");
        form->File1.widget()->setFocus();
        ClickFileEntry(form->File1, "c.bmp");
        ASSERT_EQ(form->Label6.Caption(), "40 X 30");
    }
    void Write(const QString& name, const QByteArray& bytes) { desktop.write("C:\\Pics\\" + name, bytes); }
    void Remove(const QString& name) { QFile::remove(desktop.host("c") + "/Pics/" + name); }
    void ExpectPreviewKept() {
        EXPECT_EQ(form->File1.FileName(), "c.bmp");
        EXPECT_EQ(form->Label6.Caption(), "40 X 30");
        EXPECT_NE(form->Label4.Caption(), "");
        EXPECT_NE(form->Image1.Picture(), nullptr);
        EXPECT_EQ(form->Caption(), "Quorvane Preview by Dervin - c.bmp");
        EXPECT_EQ(form->Combo1.Text(), "*.bmp") << "the filter stays";
        EXPECT_EQ(form->widget()->focusWidget(), form->File1.widget());
        EXPECT_TRUE(desktop.messages.shown.empty());
    }

    platform::testing::FakeFolderWatcher watcher;
};

TEST_F(Following, TheWatchIsOnTheFolderListedAndMovesWithIt) {
    EXPECT_EQ(watcher.watched, desktop.host("c") + "/Pics");
    desktop.mkdir("C:\\Pics\\Sub");
    form->Dir1.setPath("C:\\Pics\\Sub");
    EXPECT_EQ(watcher.watched, desktop.host("c") + "/Pics/Sub");
}

TEST_F(Following, ChangesOnDiskReachBothListsAndLeaveTheSelectionPreviewAndFilter) {
    QStringList burst;
    for (int i = 0; i < 200; ++i) burst << QString("burst%1.bmp").arg(i, 3, 10, QChar('0'));
    const struct {
        const char* what;
        std::function<void()> onDisk;
        std::vector<Change> reported;
        QStringList listed;
    } cases[] = {
        {"created",
         [&] { Write("b.bmp", testing::Bmp(2, 2)); },
         {{Kind::Added, "b.bmp"}, {Kind::Rewritten, "b.bmp"}},
         {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}},
        {"created under another pattern",
         [&] { Write("e.txt", "text"); },
         {{Kind::Added, "e.txt"}},
         {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}},
        {"deleted", [&] { Remove("a.bmp"); }, {{Kind::Removed, "a.bmp"}}, {"b.bmp", "c.bmp", "d.bmp"}},
        {"renamed",
         [&] { QDir(desktop.host("c") + "/Pics").rename("d.bmp", "e.bmp"); },
         {{Kind::Removed, "d.bmp"}, {Kind::Added, "e.bmp"}},
         {"b.bmp", "c.bmp", "e.bmp"}},
        {"another file rewritten",
         [&] { Write("b.bmp", testing::Bmp(8, 8)); },
         {{Kind::Rewritten, "b.bmp"}},
         {"b.bmp", "c.bmp", "e.bmp"}},
        {"a burst",
         [&] {
             for (const QString& name : burst) Write(name, testing::Bmp(2, 2));
         },
         [&] {
             std::vector<Change> changes;
             for (const QString& name : burst) changes.push_back({Kind::Added, name});
             return changes;
         }(),
         QStringList({"b.bmp"}) + burst + QStringList({"c.bmp", "e.bmp"})},
    };
    for (const auto& c : cases) {
        c.onDisk();
        watcher.Report(c.reported);
        EXPECT_EQ(Entries(form->File1), c.listed) << c.what;
        EXPECT_EQ(Entries(form->File2), c.listed) << c.what;
        ExpectPreviewKept();
        // What a refresh would read now.
        EXPECT_EQ(desktop.files.Files("C:\\Pics", "*.bmp"), c.listed) << c.what;
    }
}

// The user scrolled down to c.bmp: names added and removed above it leave
// the same entries in view, row by row or in a burst.
TEST_F(Following, TheEntriesInViewStayInView) {
    QStringList many;
    for (int i = 0; i < 40; ++i) many << QString("b%1.bmp").arg(i, 2, 10, QChar('0'));
    for (int i = 0; i < 40; ++i) many << QString("e%1.bmp").arg(i, 2, 10, QChar('0'));
    for (const QString& name : many) Write(name, testing::Bmp(2, 2));
    std::vector<Change> added;
    for (const QString& name : many) added.push_back({Kind::Added, name});
    watcher.Report(added);
    auto* view = static_cast<QListView*>(form->File1.widget());
    const int c = static_cast<int>(form->File1.Entries().indexOf("c.bmp"));
    view->scrollTo(view->model()->index(c, 0), QAbstractItemView::PositionAtTop);
    const auto top = [view] { return view->indexAt(QPoint(1, 1)).data().toString(); };
    ASSERT_EQ(top(), "c.bmp");
    Remove("b00.bmp");
    Write("a0.bmp", testing::Bmp(2, 2));
    Write("a1.bmp", testing::Bmp(2, 2));
    watcher.Report({{Kind::Removed, "b00.bmp"}, {Kind::Added, "a0.bmp"}, {Kind::Added, "a1.bmp"}});
    EXPECT_EQ(top(), "c.bmp");
    for (const QString& name : many) Remove(name);
    std::vector<Change> removed;
    for (const QString& name : many) removed.push_back({Kind::Removed, name});
    watcher.Report(removed);
    EXPECT_EQ(Entries(form->File1), QStringList({"a.bmp", "a0.bmp", "a1.bmp", "c.bmp", "d.bmp"}));
    ExpectPreviewKept();
}

TEST_F(Following, ThePreviewedFileDeletedEmptiesThePreviewAsIfNothingWereSelected) {
    Remove("c.bmp");
    watcher.Report({{Kind::Removed, "c.bmp"}});
    EXPECT_EQ(Entries(form->File1), QStringList({"a.bmp", "d.bmp"}));
    EXPECT_EQ(form->File1.FileName(), "");
    EXPECT_EQ(form->Image1.Picture(), nullptr);
    for (const platform::Label* label : {&form->Label4, &form->Label5, &form->Label6}) {
        EXPECT_EQ(label->Caption(), "") << label->Name().toStdString();
    }
    EXPECT_EQ(form->Caption(), "Quorvane Preview by Dervin");
    EXPECT_EQ(form->Combo1.Text(), "*.bmp");
    EXPECT_TRUE(desktop.messages.shown.empty());
}

TEST_F(Following, ThePreviewedFileRewrittenIsPreviewedAgain) {
    const platform::PicturePtr before = form->Image1.Picture();
    Write("c.bmp", testing::Bmp(100, 80));
    watcher.Report({{Kind::Rewritten, "c.bmp"}});
    EXPECT_NE(form->Image1.Picture(), before);
    EXPECT_EQ(form->Label6.Caption(), "100 X 80");
    EXPECT_EQ(form->Label4.Caption(), "23KB");
    EXPECT_FLOAT_EQ(form->Image1.Width(), 1500);
    EXPECT_EQ(form->File1.FileName(), "c.bmp");
    EXPECT_EQ(form->browse.shown().picture, form->Image1.Picture());

    // Written over with what is no picture: the preview empties, without a
    // message or a reset, since no user asked for it.
    Write("c.bmp", "no bitmap any more");
    watcher.Report({{Kind::Rewritten, "c.bmp"}});
    EXPECT_EQ(form->Image1.Picture(), nullptr);
    EXPECT_EQ(form->Label4.Caption(), "");
    EXPECT_EQ(form->Combo1.Text(), "*.bmp");
    EXPECT_TRUE(desktop.messages.shown.empty());
}

TEST_F(Following, ChangesTheHostLostTrackOfAreFoundByReadingTheFolderAgain) {
    Write("b.bmp", testing::Bmp(2, 2));
    Remove("d.bmp");
    watcher.Report({{Kind::Lost, {}}});
    EXPECT_EQ(Entries(form->File1), QStringList({"a.bmp", "b.bmp", "c.bmp"}));
    EXPECT_EQ(Entries(form->File2), QStringList({"a.bmp", "b.bmp", "c.bmp"}));
    ExpectPreviewKept();
}

}  // namespace
}  // namespace main_window
