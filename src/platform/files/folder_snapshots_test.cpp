/*
 * Checks FolderSnapshots against a real temporary folder. The tests list a folder, change it on
 * disk and ask again, so the second answer shows whether it came from a held snapshot or from a
 * new read. Holds are scoped objects, so the end of a block decides when their snapshots go.
 */
#include "platform/files/folder_snapshots.h"

#include "platform/core/error.h"
#include "platform/files/test_printing.h"
#include "test_support/temp_dir.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace platform {
namespace {

class FolderSnapshotsTest : public ::testing::Test {
protected:
    FolderSnapshotsTest() {
        // The mixed case matters: A.JPG matches *.jpg, and alpha sorts before Zeta, only when case
        // is ignored, since a plain byte order puts capitals first.
        dir_.write("Pics/b.bmp", "x");
        dir_.write("Pics/A.JPG", "x");
        dir_.write("Pics/notes.txt", "x");
        dir_.mkdir("Pics/Zeta");
        dir_.mkdir("Pics/alpha");
    }
    QString folder() const { return dir_.file("Pics"); }

    test_support::TempDir dir_;
    FolderSnapshots snapshots_;
};

TEST_F(FolderSnapshotsTest, WithoutAHoldEveryCallReadsAfresh) {
    EXPECT_EQ(snapshots_.Files(folder(), "*.bmp;*.jpg"), QStringList({"A.JPG", "b.bmp"}));
    dir_.write("Pics/c.bmp", "x");
    dir_.mkdir("Pics/beta");
    EXPECT_EQ(snapshots_.Files(folder(), "*.bmp;*.jpg"), QStringList({"A.JPG", "b.bmp", "c.bmp"}));
    EXPECT_EQ(snapshots_.Folders(folder()), QStringList({"alpha", "beta", "Zeta"}));
}

// Everything served under one hold, nested holds included, comes from one read;
// the next hold reads again.
TEST_F(FolderSnapshotsTest, AHoldServesEveryListFromOneRead) {
    {
        FolderSnapshots::Hold outer(snapshots_);
        EXPECT_EQ(snapshots_.Folders(folder()), QStringList({"alpha", "Zeta"}));
        dir_.write("Pics/c.bmp", "x");
        dir_.mkdir("Pics/beta");
        // Taken after the folder changed: if a nested hold started a new snapshot, c.bmp and beta
        // would show up below.
        FolderSnapshots::Hold inner(snapshots_);
        EXPECT_EQ(snapshots_.Files(folder(), "*.bmp"), QStringList({"b.bmp"}));
        EXPECT_EQ(snapshots_.Files(folder(), "*.*"), QStringList({"A.JPG", "b.bmp", "notes.txt"}))
            << "another pattern, the same snapshot";
        EXPECT_EQ(snapshots_.Folders(folder()), QStringList({"alpha", "Zeta"}));
    }
    // Both holds ended with the block above, so this one starts with no snapshot and finds the
    // additions.
    FolderSnapshots::Hold next(snapshots_);
    EXPECT_EQ(snapshots_.Files(folder(), "*.bmp"), QStringList({"b.bmp", "c.bmp"}));
    EXPECT_EQ(snapshots_.Folders(folder()), QStringList({"alpha", "beta", "Zeta"}));
}

// Whether a folder can be listed is answered from the same snapshot.
TEST_F(FolderSnapshotsTest, AFailedReadFailsEveryListUnderTheHold) {
    FolderSnapshots::Hold hold(snapshots_);
    const QString gone = dir_.file("Gone");
    EXPECT_THROW(snapshots_.Files(gone, "*.*"), Error);
    dir_.write("Gone/a.bmp", "x");
    // Another pattern than the first call's, so the failure has to be remembered for the folder,
    // not for one pattern.
    EXPECT_THROW(snapshots_.Files(gone, "*.bmp"), Error) << "the folder appeared after the snapshot";
    EXPECT_THROW(snapshots_.Folders(gone), Error);
    EXPECT_FALSE(snapshots_.Readable(gone));

    EXPECT_TRUE(snapshots_.Readable(folder()));
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    EXPECT_TRUE(snapshots_.Readable(folder()));
    // This pattern is first asked for once the folder is gone, so its matches can only come from
    // the names already read.
    EXPECT_EQ(snapshots_.Files(folder(), "*.bmp"), QStringList({"b.bmp"}));
}

TEST_F(FolderSnapshotsTest, WithoutAHoldReadableLooksNow) {
    EXPECT_TRUE(snapshots_.Readable(folder()));
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    EXPECT_FALSE(snapshots_.Readable(folder()));
}

// A message box waits for the user, who may change the folder meanwhile.
TEST_F(FolderSnapshotsTest, WaitingForEventsDropsTheSnapshots) {
    FolderSnapshots::Hold hold(snapshots_);
    EXPECT_EQ(snapshots_.Files(folder(), "*.bmp"), QStringList({"b.bmp"}));
    dir_.write("Pics/c.bmp", "x");
    QEventLoop wait;
    // The loop has nothing to do until the timer ends it, so the thread waits for events while the
    // hold is still out.
    QTimer::singleShot(20, &wait, &QEventLoop::quit);
    wait.exec();
    EXPECT_EQ(snapshots_.Files(folder(), "*.bmp"), QStringList({"b.bmp", "c.bmp"}));
}

}  // namespace
}  // namespace platform
