/*
 * Runs the POSIX file helpers against real descriptors, device files and a temporary folder.
 * Failures are provoked with bad descriptors, missing folders and a full device, and errno is
 * compared as well as the result, since callers learn the reason from it. The replacement tests
 * share a fixture that prepares an old target and a complete, still open temporary file.
 */
#include "platform/core/posix_file.h"

#include "test_support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

QByteArray Raw(const QString& path) { return QFile::encodeName(path); }

// The marker text keeps a file that cannot be opened from comparing equal to an empty one.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Whether the descriptor is still open in this process.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(FolderOf, GivesTheFolderThatHoldsThePath) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/a/b/c.bmp", "/a/b"}, {"a/b", "a"},  {"/b", "/"},  {"/", "/"},      {"b", "."}, {"", "."},
        {"./b", "."},           {"a//b", "a"}, {"//b", "/"}, {"a/b/", "a/b"},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderOf(c.path), QByteArray(c.folder)) << c.path;
}

TEST(RetryOnInterrupt, RepeatsOnlyWhileInterrupted) {
    int calls = 0;
    EXPECT_EQ(RetryOnInterrupt([&] {
                  errno = EINTR;
                  // Fails on calls 1 and 2 and succeeds on the third. errno is still EINTR then,
                  // so this also shows that a result of 0 or more ends the loop whatever errno
                  // holds.
                  return ++calls < 3 ? -1 : 7;
              }),
              7);
    EXPECT_EQ(calls, 3);

    calls = 0;
    EXPECT_EQ(RetryOnInterrupt([&] {
                  ++calls;
                  errno = EBADF;
                  return -1;
              }),
              -1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(errno, EBADF);
}

TEST(UniqueFd, ClosesOnceWhoeverOwnsItLast) {
    const int raw = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(raw, 0);
    {
        // Ownership passes from first to second to third, and the block's end destroys all three;
        // only third still holds the descriptor to close.
        UniqueFd first(raw);
        UniqueFd second(std::move(first));
        EXPECT_FALSE(first.valid());  // NOLINT(bugprone-use-after-move): the moved-from state is under test
        UniqueFd third;
        third = std::move(second);
        EXPECT_EQ(third.get(), raw);
        EXPECT_TRUE(IsOpen(raw));
    }
    EXPECT_FALSE(IsOpen(raw));

    UniqueFd kept = OpenFile("/dev/null", O_RDONLY);
    // After release() the test owns the descriptor and has to close it itself, as it does below.
    const int released = kept.release();
    EXPECT_FALSE(kept.valid());
    EXPECT_EQ(kept.reset(), 0) << "nothing left to close";
    EXPECT_TRUE(IsOpen(released));
    EXPECT_EQ(close(released), 0);
}

TEST(UniqueFd, ResetReportsAFailedClose) {
    UniqueFd fd = OpenFile("/dev/null", O_RDONLY);
    ASSERT_EQ(close(fd.get()), 0);  // closed behind its back
    // Nothing is opened in between, so the number is still unused and the second close() fails
    // with EBADF.
    EXPECT_EQ(fd.reset(), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(fd.valid());
}

TEST(OpenFile, DescriptorsAreNotInheritedAndFailuresReportWhy) {
    const UniqueFd fd = OpenFile("/dev/null", O_RDONLY);
    ASSERT_TRUE(fd.valid());
    EXPECT_NE(fcntl(fd.get(), F_GETFD) & FD_CLOEXEC, 0);
    const UniqueFd missing = OpenFile("/nonexistent/file", O_RDONLY);
    EXPECT_FALSE(missing.valid());
    EXPECT_EQ(errno, ENOENT);
}

TEST(WriteAll, WritesEveryByteOrReportsWhyNot) {
    const test_support::TempDir dir;
    // 3145733 bytes, a length that is not a multiple of a disk block.
    const QByteArray bytes(3 * 1024 * 1024 + 5, 'x');
    UniqueFd file = OpenFile(Raw(dir.file("out")), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_TRUE(WriteAll(file.get(), bytes.constData(), static_cast<std::size_t>(bytes.size())));
    ASSERT_EQ(file.reset(), 0);
    EXPECT_EQ(Contents(dir.file("out")), bytes);

    // A device whose writes fail as on a full disk; the check is skipped where it cannot be
    // opened.
    const UniqueFd full = OpenFile("/dev/full", O_WRONLY);
    if (full.valid()) {
        EXPECT_FALSE(WriteAll(full.get(), "abc", 3));
        EXPECT_EQ(errno, ENOSPC);
    }
    EXPECT_FALSE(WriteAll(-1, "abc", 3));
    EXPECT_EQ(errno, EBADF);
    // With size 0 the loop is not entered, so the bad descriptor is never used.
    EXPECT_TRUE(WriteAll(-1, "", 0)) << "nothing to write writes nothing";
}

class ReplaceWithFileTest : public ::testing::Test {
protected:
    ReplaceWithFileTest() {
        target_ = dir_.write("target", "old");
        temporary_ = dir_.file("target.new");
        fd_ = OpenFile(Raw(temporary_), O_WRONLY | O_CREAT | O_EXCL, 0600);
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(WriteAll(fd_.get(), "new", 3));
    }

    // Declared first so that it is destroyed last, after fd_ has closed its file inside the
    // folder.
    test_support::TempDir dir_;
    QString target_;
    QString temporary_;
    UniqueFd fd_;
};

// The old file is replaced, not written through: a second name for it still
// reads the old bytes.
TEST_F(ReplaceWithFileTest, TheTargetBecomesTheNewFileAtOnce) {
    ASSERT_EQ(link(Raw(target_).constData(), Raw(dir_.file("old name")).constData()), 0);
    ASSERT_TRUE(ReplaceWithFile(fd_, Raw(temporary_), Raw(target_)));
    EXPECT_FALSE(fd_.valid());
    EXPECT_EQ(Contents(target_), "new");
    EXPECT_EQ(Contents(dir_.file("old name")), "old");
    EXPECT_FALSE(QFile::exists(temporary_));
}

TEST_F(ReplaceWithFileTest, AFailureLeavesTheTargetAndTheTemporaryFile) {
    // The flush and the close succeed here; the rename is what fails, because the target's folder
    // does not exist.
    EXPECT_FALSE(ReplaceWithFile(fd_, Raw(temporary_), Raw(dir_.file("missing/target"))));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(Contents(target_), "old");
    EXPECT_EQ(Contents(temporary_), "new");
}

}  // namespace
}  // namespace platform
