#include "platform/files/inotify_watcher.h"

#include "platform/files/test_printing.h"
#include "test_support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include <unistd.h>

namespace platform {
namespace {

using Kind = FolderChange::Kind;

// A real folder under a real watcher; the test waits for the batches the
// host's events make.
class Inotify : public ::testing::Test {
protected:
    void SetUp() override {
        watcher.changed = [this](const std::vector<FolderChange>& changes) {
            ++batches;
            heard.insert(heard.end(), changes.begin(), changes.end());
        };
        watcher.Watch(folder.path());
    }
    bool Heard(const FolderChange& change) {
        return QTest::qWaitFor([&] { return std::find(heard.begin(), heard.end(), change) != heard.end(); }, 10000);
    }
    // Waits for the batch under way, whatever it holds.
    void Settle() {
        const int before = batches;
        QTest::qWait(400);
        if (batches != before) Settle();
    }

    test_support::TempDir folder;
    InotifyWatcher watcher{std::chrono::milliseconds(100)};
    std::vector<FolderChange> heard;
    int batches = 0;
};

TEST_F(Inotify, CreatedRewrittenRenamedAndDeletedFilesAreReported) {
    folder.write("a.bmp", "one");
    ASSERT_TRUE(Heard({Kind::Added, "a.bmp"}));
    EXPECT_TRUE(Heard({Kind::Rewritten, "a.bmp"})) << "closed after writing";
    folder.write("a.bmp", "two");
    Settle();
    heard.clear();
    folder.write("a.bmp", "three");
    ASSERT_TRUE(Heard({Kind::Rewritten, "a.bmp"}));
    ASSERT_TRUE(QDir(folder.path()).rename("a.bmp", "b.bmp"));
    ASSERT_TRUE(Heard({Kind::Added, "b.bmp"}));
    EXPECT_TRUE(Heard({Kind::Removed, "a.bmp"}));
    ASSERT_TRUE(QFile::remove(folder.file("b.bmp")));
    EXPECT_TRUE(Heard({Kind::Removed, "b.bmp"}));
}

// Only plain files, and links to them, are reported added; hidden names never.
TEST_F(Inotify, FoldersLinksToThemAndHiddenNamesAreNotFilesAdded) {
    folder.mkdir("Sub");
    ASSERT_EQ(symlink(QFile::encodeName(folder.file("Sub")).constData(),
                      QFile::encodeName(folder.file("to-sub.bmp")).constData()),
              0);
    folder.write(".hidden.bmp", "x");
    folder.write("target.bmp", "x");
    ASSERT_EQ(symlink("target.bmp", QFile::encodeName(folder.file("link.bmp")).constData()), 0);
    ASSERT_TRUE(Heard({Kind::Added, "link.bmp"}));
    Settle();
    for (const FolderChange& change : heard) {
        EXPECT_NE(change.name, "Sub");
        EXPECT_NE(change.name, "to-sub.bmp");
        EXPECT_NE(change.name, ".hidden.bmp");
    }
}

TEST_F(Inotify, ABurstArrivesInAFewBatchesAndTheWatchMovesWithTheFolder) {
    for (int i = 0; i < 1000; ++i) folder.write(QString("p%1.bmp").arg(i), "x");
    ASSERT_TRUE(Heard({Kind::Rewritten, "p999.bmp"}));
    Settle();
    EXPECT_LT(batches, 20) << "gathered, not one report per file";

    test_support::TempDir other;
    watcher.Watch(other.path());
    heard.clear();
    folder.write("left.bmp", "x");
    other.write("here.bmp", "x");
    ASSERT_TRUE(Heard({Kind::Added, "here.bmp"}));
    Settle();
    for (const FolderChange& change : heard) EXPECT_NE(change.name, "left.bmp");
}

}  // namespace
}  // namespace platform
