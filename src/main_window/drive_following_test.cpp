#include "main_window/form1.h"

#include "main_window/form1_test_support.h"
#include "platform/files/test_printing.h"
#include "platform/files/testing/fake_mount_table.h"
#include "platform/ui/testing/user_input.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>

namespace main_window {
namespace {

// The fake desktop's drives (c:, d: "DATA", a: not ready) offered by fake
// mounts, and a stick that can be plugged in.
class DrivesFollow : public testing::MainWindowTest {
protected:
    void SetUp() override {
        desktop.mkdir("C:\\Pics");
        desktop.mkdir("D:\\Scans");
        desktop.write("D:\\Scans\\page.bmp", testing::Bmp(4, 4));
        QDir(desktop.root.path()).mkpath("stick");
        desktop.drives.setCurrentFolder("C:\\Pics");
        Start();
        form->FollowDrives(mounts);
    }
    platform::DriveInfo Drive(const char* letter, const char* folder, const char* label = "") const {
        return {letter, desktop.root.filePath(folder), label};
    }
    void Offer(bool data, bool stick) {
        std::vector<platform::DriveInfo> drives{Drive("c:", "c"), Drive("a:", "a")};
        if (data) drives.push_back(Drive("d:", "d", "DATA"));
        if (stick) drives.push_back(Drive("d:", "stick", "STICK"));  // lettered by the host's own count
        mounts.Offer(drives);
    }
    std::string Listed() const {
        const auto* combo = static_cast<const QComboBox*>(form->Drive1.widget());
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
        return items.join(", ").toStdString();
    }
    platform::testing::FakeMountTable mounts;
};

TEST_F(DrivesFollow, MediaMountedAppearAndUnmountedLeaveWithTheirLettersKept) {
    EXPECT_EQ(Listed(), "c:, d: [DATA], a:");
    Offer(true, true);
    EXPECT_EQ(Listed(), "c:, a:, d: [DATA], e: [STICK]");
    Offer(false, true);
    EXPECT_EQ(Listed(), "c:, a:, e: [STICK]");
    EXPECT_EQ(form->Drive1.Drive(), "c:");
    EXPECT_EQ(form->Dir1.Path(), "C:\\Pics") << "the lists stay where they are";
    EXPECT_TRUE(desktop.messages.shown.empty());
}

TEST_F(DrivesFollow, TheDriveShownPulledOutTakesThePathOfADriveNotReady) {
    platform::testing::PickDrive(form->Drive1, "d:");
    form->Dir1.setPath("D:\\Scans");
    ASSERT_EQ(form->File1.Entries(), QStringList({"page.bmp"}));
    Offer(false, false);
    ASSERT_EQ(desktop.messages.shown.size(), 1U);
    EXPECT_EQ(desktop.messages.shown[0].text, "Device is not accessible or ready");
    EXPECT_EQ(desktop.messages.shown[0].style, platform::vbCritical);
    EXPECT_EQ(desktop.messages.shown[0].title, "Quorvane Preview");
    EXPECT_EQ(form->Drive1.Drive(), "c:");
    EXPECT_EQ(form->Dir1.Path(), "C:\\Pics");
    EXPECT_EQ(form->File1.Path(), "C:\\Pics");
    EXPECT_EQ(Listed(), "c:, a:");
}

}  // namespace
}  // namespace main_window
