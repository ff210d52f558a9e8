#include "browse/browse_model.h"
#include "main_window/form1.h"
#include "platform/files/testing/fake_folder_watcher.h"
#include "platform/files/testing/fake_mount_table.h"
#include "slideshow/slideshow_test_support.h"

#include <QFile>

#include <gtest/gtest.h>

namespace slideshow {
namespace {

using Phase = browse::BrowseModel::ShowPhase;

// What a window following the browse hears, and what the model says then.
class ShowNotices : public testing::ShowTest {
protected:
    void Follow() {
        phases = form->browse.showChanged.Subscribe([this] { heard.push_back(PhaseName(form->browse.showPhase())); });
        slides = form->browse.slideShown.Subscribe([this](const QString& path) {
            // By then the slide's labels are written.
            heard.push_back("slide " + path + " " + form->Label8.Caption() + " " + form->Label4.Caption());
        });
    }
    static QString PhaseName(Phase phase) {
        switch (phase) {
        case Phase::None: return "ended";
        case Phase::Running: return "running";
        case Phase::Paused: return "paused";
        }
        return "?";
    }
    QStringList heard;
    browse::Notice<>::Subscription phases;
    browse::Notice<QString>::Subscription slides;
};

TEST_F(ShowNotices, RunPausePlayAndTheEndAreHeardWithEachSlideAsItShows) {
    Picture("a.bmp");
    desktop.write("C:\\Pics\\broken.bmp", "not a picture");
    StartIdle();
    Follow();
    Click(form->Image9);  // Run
    Advance(1500);
    EXPECT_EQ(form->browse.shown().path, "C:\\Pics\\a.bmp");
    EXPECT_EQ(form->browse.shown().picture, form->Image1.Picture());
    Click(form->Image8);  // Pause
    Click(form->Image7);  // Play
    Advance(1500);
    EXPECT_EQ(form->browse.shown().picture, form->Picture4.Picture());
    EXPECT_EQ(form->browse.slide(), "C:\\Pics\\broken.bmp");
    Advance(1500);
    EXPECT_EQ(heard.join(" | ").toStdString(),
              "running | slide C:\\Pics\\a.bmp C:\\Pics\\a.bmp 4KB | paused | running"
              " | slide C:\\Pics\\broken.bmp C:\\Pics\\broken.bmp 13bytes | ended");
    EXPECT_EQ(form->browse.shown().picture, nullptr);
    EXPECT_EQ(form->Image1.Picture(), nullptr);
}

TEST_F(ShowNotices, CancelEndsTheShowForItsFollowers) {
    Picture("a.bmp");
    StartIdle();
    Follow();
    Click(form->Image9);
    Click(form->Image11);  // Cancel
    EXPECT_EQ(heard.join(" | ").toStdString(), "running | ended");
    EXPECT_EQ(form->browse.showPhase(), Phase::None);
}

// The main window keeps the model on what it lists, selects and previews.
TEST_F(ShowNotices, TheMainWindowWritesItsListingSelectionAndPreviewIntoTheModel) {
    Picture("a.bmp");
    Picture("b.bmp");
    StartIdle();
    const browse::BrowseModel& model = form->browse;
    EXPECT_EQ(model.listing().folder, "C:\\Pics");
    EXPECT_EQ(model.listing().pattern, main_window::kFullPattern);
    EXPECT_EQ(model.listing().names, QStringList({"a.bmp", "b.bmp"}));
    platform::testing::ClickFileEntry(form->File1, "b.bmp");
    EXPECT_EQ(model.selected(), "b.bmp");
    EXPECT_EQ(model.shown().path, "C:\\Pics\\b.bmp");
    EXPECT_NE(model.shown().picture, nullptr);
    form->Dir1_Change();
    EXPECT_EQ(model.selected(), "");
    EXPECT_EQ(model.shown().picture, nullptr);
    platform::testing::PickEntry(form->Combo1, "*.gif");
    EXPECT_EQ(model.listing().pattern, "*.gif");
    EXPECT_TRUE(model.listing().names.isEmpty());
}

// The show keeps the list Run gave it: a file deleted meanwhile fails as a
// broken slide does, one added waits for the next Run; the file list the
// user sees follows the folder all the same.
TEST_F(ShowNotices, WhileAShowRunsItsListStaysAsRunMadeIt) {
    using Change = platform::FolderChange;
    Picture("a.bmp");
    Picture("b.bmp");
    Picture("c.bmp");
    StartIdle();
    platform::testing::FakeFolderWatcher watcher;
    form->FollowFolder(watcher);
    Click(form->Image9);
    QFile::remove(desktop.host("c") + "/Pics/b.bmp");
    Picture("a2.bmp");
    watcher.Report({{Change::Kind::Removed, "b.bmp"}, {Change::Kind::Added, "a2.bmp"}});
    EXPECT_EQ(form->File1.Entries(), QStringList({"a.bmp", "a2.bmp", "c.bmp"}));
    EXPECT_EQ(form->File2.Entries(), QStringList({"a.bmp", "b.bmp", "c.bmp"}));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(form->File2.Selected(i)) << i;
    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        Advance(1500);
        shown << form->Label9.Caption() + (form->Image1.Picture() == form->Picture4.Picture() ? " (error)" : "");
    }
    EXPECT_EQ(shown.join(", ").toStdString(), "a.bmp, error (error), c.bmp");
    EXPECT_EQ(form->Label4.Caption(), "4KB");
    Advance(1500);  // the end: the lists are read again
    EXPECT_EQ(form->File2.Entries(), QStringList({"a.bmp", "a2.bmp", "c.bmp"}));
    EXPECT_TRUE(desktop.messages.shown.empty());
}

// A show on a drive pulled out runs on, its slides failing as files gone
// do; the drive not ready is told once the show is over.
TEST_F(ShowNotices, ADrivePulledOutDuringAShowIsLeftWhenTheShowEnds) {
    desktop.write("D:\\Scans\\page.bmp", main_window::testing::Bmp(4, 4));
    StartIdle();
    platform::testing::FakeMountTable mounts;
    form->FollowDrives(mounts);
    platform::testing::PickDrive(form->Drive1, "d:");
    form->Dir1.setPath("D:\\Scans");
    Click(form->Image9);
    mounts.Offer({{"c:", desktop.host("c"), ""}});
    EXPECT_TRUE(desktop.messages.shown.empty());
    EXPECT_EQ(form->Drive1.Drive(), "d:");
    Advance(1500);
    EXPECT_EQ(form->Image1.Picture(), form->Picture4.Picture());
    EXPECT_TRUE(desktop.messages.shown.empty());
    Advance(1500);  // the end
    ASSERT_EQ(desktop.messages.texts(), QStringList({"Device is not accessible or ready"}));
    EXPECT_EQ(form->Drive1.Drive(), "c:");
    EXPECT_EQ(form->Dir1.Path(), "C:\\Pics");
}

}  // namespace
}  // namespace slideshow
