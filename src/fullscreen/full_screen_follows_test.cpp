#include "fullscreen/full_screen.h"

#include "main_window/form1_test_support.h"
#include "platform/core/memory.h"
#include "platform/files/testing/fake_folder_watcher.h"
#include "platform/ui/testing/user_input.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

namespace fullscreen {
namespace {

using main_window::testing::Bmp;
using platform::testing::Click;
using platform::testing::ClickFileEntry;

// The viewer open on a previewed file that is then written anew.
class ViewerFollows : public main_window::testing::MainWindowTest {
protected:
    ViewerFollows() {
        platform::ReadMemoryFrom([] { return std::int64_t{8} << 30; });
    }
    ~ViewerFollows() override { platform::ReadMemoryFrom({}); }
    void SetUp() override {
        desktop.mkdir("C:\\Pics");
        desktop.drives.setCurrentFolder("C:\\Pics");
        desktop.write("C:\\Pics\\photo.bmp", Bmp(1600, 1200));
        desktop.write("C:\\Pics\\other.bmp", Bmp(20, 20));
        Start();
        full = std::make_unique<FullScreen>(*form);
        form->FollowFolder(watcher);
        ClickFileEntry(form->File1, "photo.bmp");
        form->widget()->grab();
    }
    Form2* viewer() const { return full->Viewer(); }

    platform::testing::FakeFolderWatcher watcher;
    std::unique_ptr<FullScreen> full;
};

TEST_F(ViewerFollows, TheFileWrittenAnewShowsInTheOpenViewerAtItsOwnSize) {
    Click(form->Image1);
    ASSERT_NE(viewer(), nullptr);
    desktop.write("C:\\Pics\\photo.bmp", Bmp(300, 200));
    watcher.Report({{platform::FolderChange::Kind::Rewritten, "photo.bmp"}});
    EXPECT_EQ(form->Label6.Caption(), "300 X 200");
    EXPECT_EQ(viewer()->Image1.Picture(), form->Image1.Picture());
    EXPECT_FLOAT_EQ(viewer()->Image1.Width(), 300 * 15);
    EXPECT_FALSE(viewer()->Image1.Stretch());

    // The same file clicked again in the main window is a later preview,
    // which never reaches the viewer.
    const platform::PicturePtr rewritten = viewer()->Image1.Picture();
    ClickFileEntry(form->File1, "photo.bmp");
    EXPECT_EQ(viewer()->Image1.Picture(), rewritten);
    EXPECT_TRUE(desktop.messages.shown.empty());

    // Another file written anew leaves the viewer alone.
    desktop.write("C:\\Pics\\other.bmp", Bmp(30, 30));
    const platform::PicturePtr shown = viewer()->Image1.Picture();
    watcher.Report({{platform::FolderChange::Kind::Rewritten, "other.bmp"}});
    EXPECT_EQ(viewer()->Image1.Picture(), shown);
}

// Without word from the watcher, the viewer's sharp drawing is what finds
// the file changed: the file is loaded again rather than left blurred.
TEST_F(ViewerFollows, ADrawingThatFailsBecauseTheFileChangedLoadsTheFileAgain) {
    desktop.write("C:\\Pics\\photo.bmp", Bmp(1200, 1600));
    desktop.work.Hold();
    Click(form->Image1);
    viewer()->widget()->grab();
    ASSERT_EQ(desktop.work.Waiting(), 2) << "the viewer's drawing, and the neighbour's preparation";
    desktop.work.Release();
    EXPECT_EQ(form->Label6.Caption(), "1200 X 1600");
    EXPECT_EQ(viewer()->Image1.Picture(), form->Image1.Picture());
    EXPECT_FLOAT_EQ(viewer()->Image1.Height(), 600 * 15);
    EXPECT_TRUE(desktop.messages.shown.empty());
}

}  // namespace
}  // namespace fullscreen
