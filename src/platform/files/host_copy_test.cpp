#include "platform/files/file_system.h"

#include "platform/core/error.h"
#include "platform/files/host_copy.h"
#include "platform/files/test_printing.h"
#include "test_support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <functional>

namespace platform {
namespace {

QByteArray Payload(qsizetype size) {
    QByteArray bytes(size, '\0');
    quint32 state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

QByteArray Raw(const QString& hostPath) { return QFile::encodeName(hostPath); }

// How many bytes a process has written so far, or -1 once it is gone.
long long BytesWritten(pid_t pid) {
    QFile io(QString("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar: ")) return line.mid(7).toLongLong();
    return -1;
}

QByteArray Contents(const QString& hostPath) {
    QFile file(hostPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

struct stat Stat(const QString& hostPath) {
    struct stat info {};
    EXPECT_EQ(lstat(Raw(hostPath).constData(), &info), 0) << hostPath.toStdString();
    return info;
}

// Leftovers of a copy: every hidden entry of a folder.
QStringList HiddenEntries(const QString& hostFolder) {
    return QDir(hostFolder).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A 3 MiB source (more than one chunk), read-only, with a date to the nanosecond.
class FileCopyTest : public ::testing::Test {
protected:
    FileCopyTest() : payload_(Payload(3 * 1024 * 1024 + 17)) {
        source_ = c_.write("Pics/a.bmp", payload_);
        c_.mkdir("Dest");
        const struct timespec times[2] = {{0, UTIME_OMIT}, {1580702706, 789000123}};
        EXPECT_EQ(utimensat(AT_FDCWD, Raw(source_).constData(), times, 0), 0);
        EXPECT_EQ(chmod(Raw(source_).constData(), 0444), 0);
    }

    void expectSourceWhole() const {
        EXPECT_EQ(Contents(source_), payload_);
        EXPECT_EQ(Stat(source_).st_mtim.tv_nsec, 789000123);
    }

    void expectNoLeftovers() const {
        EXPECT_EQ(HiddenEntries(c_.file("Pics")), QStringList());
        EXPECT_EQ(HiddenEntries(c_.file("Dest")), QStringList());
    }

    test_support::TempDir c_;
    DriveTable drives_{{{"c:", c_.path(), ""}, {"e:", c_.file("reader"), "CD"}}};
    FileSystem files_{drives_};
    QByteArray payload_;
    QString source_;
};

TEST_F(FileCopyTest, CopyKeepsContentDateAndPermissions) {
    files_.FileCopy("C:\\Pics\\a.bmp", "C:\\Dest\\a.bmp");

    const QString copy = c_.file("Dest/a.bmp");
    EXPECT_EQ(Contents(copy), payload_);
    const struct stat info = Stat(copy);
    EXPECT_EQ(info.st_mtim.tv_sec, 1580702706);
    EXPECT_EQ(info.st_mtim.tv_nsec, 789000123);
    EXPECT_EQ(info.st_mode & 0777, 0444u);
    EXPECT_NE(info.st_ino, Stat(source_).st_ino);
    expectSourceWhole();
    expectNoLeftovers();
}

TEST_F(FileCopyTest, CopyOntoItselfFailsAndLeavesItWhole) {
    ASSERT_EQ(symlink("../Pics/a.bmp", Raw(c_.file("Dest/soft.bmp")).constData()), 0);
    ASSERT_EQ(link(Raw(source_).constData(), Raw(c_.file("Dest/hard.bmp")).constData()), 0);
    for (const char* destination : {"C:\\Pics\\a.bmp", "c:\\PICS\\a.bmp", "C:\\Dest\\..\\Pics\\a.bmp",
                                    "C:\\Dest\\soft.bmp", "C:\\Dest\\hard.bmp"}) {
        EXPECT_THROW(files_.FileCopy("C:\\Pics\\a.bmp", destination), Error) << destination;
    }
    expectSourceWhole();
    EXPECT_TRUE(S_ISLNK(Stat(c_.file("Dest/soft.bmp")).st_mode));
    EXPECT_EQ(Stat(source_).st_nlink, 2u);
    expectNoLeftovers();
}

TEST_F(FileCopyTest, ExistingDestinationIsReplaced) {
    const QString old = c_.write("Dest/a.bmp", Payload(5 * 1024 * 1024));  // longer than the source
    files_.FileCopy("C:\\Pics\\a.bmp", "C:\\Dest\\a.bmp");
    EXPECT_EQ(Contents(old), payload_);
    expectNoLeftovers();
}

// Folders are still found in any case, but the file is written under the
// name given: on this host PIC.JPG and pic.jpg are two files.
TEST_F(FileCopyTest, AFileOfTheNameInAnotherCaseIsLeftAlone) {
    c_.write("Dest/A.BMP", "another picture");
    files_.FileCopy("C:\\Pics\\a.bmp", "c:\\DEST\\a.bmp");
    EXPECT_EQ(Contents(c_.file("Dest/A.BMP")), "another picture");
    EXPECT_EQ(Contents(c_.file("Dest/a.bmp")), payload_);
    expectNoLeftovers();
}

TEST_F(FileCopyTest, AReadOnlyFileInTheWayStaysAndAWritableOneIsReplaced) {
    const struct {
        const char* name;
        mode_t mode;
        bool replaced;
    } cases[] = {
        {"owner-only.bmp", 0400, false},
        {"all-read.bmp", 0444, false},
        {"writable.bmp", 0644, true},
        {"group-writable.bmp", 0464, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString old = c_.write(QString("Dest/") + c.name, "old picture");
        ASSERT_EQ(chmod(Raw(old).constData(), c.mode), 0);
        const QString destination = QString("C:\\Dest\\") + c.name;
        if (c.replaced) {
            files_.FileCopy("C:\\Pics\\a.bmp", destination);
        } else {
            EXPECT_THROW(files_.FileCopy("C:\\Pics\\a.bmp", destination), Error);
        }
        EXPECT_EQ(Contents(old), c.replaced ? payload_ : QByteArray("old picture"));
        if (!c.replaced) { EXPECT_EQ(Stat(old).st_mode & 0777, c.mode); }
    }
    expectSourceWhole();
    expectNoLeftovers();
}

TEST_F(FileCopyTest, BadDestinationFails) {
    c_.mkdir("Dest/a.bmp/inner");
    for (const char* destination : {"C:\\Nowhere\\a.bmp", "C:\\Dest\\a.bmp", "E:\\a.bmp", "q:\\a.bmp"}) {
        EXPECT_THROW(files_.FileCopy("C:\\Pics\\a.bmp", destination), Error) << destination;
    }
    EXPECT_FALSE(QFile::exists(c_.file("Nowhere")));
    EXPECT_TRUE(QDir(c_.file("Dest/a.bmp/inner")).exists());
    expectSourceWhole();
    expectNoLeftovers();
}

TEST_F(FileCopyTest, UnreadableSourceFails) {
    ASSERT_EQ(mkfifo(Raw(c_.file("Pics/pipe.bmp")).constData(), 0600), 0);  // would block a plain open
    // A.BMP is not a.bmp: a file's own name is never matched in another case.
    for (const char* source :
         {"C:\\Pics", "C:\\Pics\\missing.bmp", "C:\\Pics\\pipe.bmp", "E:\\a.bmp", "C:\\Pics\\A.BMP"}) {
        EXPECT_THROW(files_.FileCopy(source, "C:\\Dest\\copy.bmp"), Error) << source;
    }
    EXPECT_FALSE(QFile::exists(c_.file("Dest/copy.bmp")));
    expectNoLeftovers();
}

// Whether the copy raised Error with the disk full after 64 KiB. The file size
// limit makes the kernel refuse writes as a full disk would; it is set in a
// child process so that it cannot reach the tests.
bool FailsOnAFullDisk(const std::function<void()>& copy) {
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            copy();
        } catch (const Error&) { _exit(0); }
        _exit(1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(FileCopyTest, FullDestinationLeavesOldFileWhole) {
    c_.write("Dest/a.bmp", "old picture");
    EXPECT_TRUE(FailsOnAFullDisk([&] { files_.FileCopy("C:\\Pics\\a.bmp", "C:\\Dest\\a.bmp"); }));
    EXPECT_EQ(Contents(c_.file("Dest/a.bmp")), "old picture");
    expectSourceWhole();
    expectNoLeftovers();
}

// A really full filesystem, where the machine lets us mount one.
TEST_F(FileCopyTest, FullSmallFilesystemLeavesOldFileWhole) {
    const QString small = c_.mkdir("Dest/Small");
    if (mount("tmpfs", Raw(small).constData(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "cannot mount";
    c_.write("Dest/Small/a.bmp", "old picture");

    EXPECT_THROW(files_.FileCopy("C:\\Pics\\a.bmp", "C:\\Dest\\Small\\a.bmp"), Error);

    EXPECT_EQ(Contents(c_.file("Dest/Small/a.bmp")), "old picture");
    EXPECT_EQ(HiddenEntries(small), QStringList());
    EXPECT_EQ(umount2(Raw(small).constData(), MNT_DETACH), 0);
    expectSourceWhole();
}

TEST_F(FileCopyTest, ReadOnlyFolderRefusesTheCopyAndKeepsItsOldFile) {
    const QString folder = c_.mkdir("Dest/ReadOnly");
    if (mount("tmpfs", Raw(folder).constData(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "cannot mount";
    c_.write("Dest/ReadOnly/a.bmp", "old picture");
    // Mode bits do not stop root; a read-only mount does.
    ASSERT_EQ(mount(nullptr, Raw(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);

    EXPECT_THROW(files_.FileCopy("C:\\Pics\\a.bmp", "C:\\Dest\\ReadOnly\\a.bmp"), Error);
    EXPECT_THROW(files_.FileCopy("C:\\Pics\\a.bmp", "C:\\Dest\\ReadOnly\\new.bmp"), Error);

    EXPECT_EQ(Contents(c_.file("Dest/ReadOnly/a.bmp")), "old picture");
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"a.bmp"}));
    EXPECT_EQ(umount2(Raw(folder).constData(), MNT_DETACH), 0);
    expectSourceWhole();
}

// A copy killed at some point of its writing (SIGKILL: nothing of ours runs)
// leaves the destination old or new, whole, and no partial file anywhere.
TEST_F(FileCopyTest, ACopyKilledMidWayLeavesOldOrNewWholeAndNoPartialFile) {
    const QByteArray big = Payload(48 * 1024 * 1024);
    const QString source = c_.write("Pics/big.bmp", big);
    c_.write("Dest/big.bmp", "old picture");
    for (const long long killAt : {1LL << 20, 8LL << 20, 24LL << 20}) {
        SCOPED_TRACE(killAt);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                files_.FileCopy("C:\\Pics\\big.bmp", "C:\\Dest\\big.bmp");
            } catch (const Error&) {}
            _exit(0);
        }
        while (BytesWritten(child) >= 0 && BytesWritten(child) < killAt) {}
        kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, nullptr, 0), child);
        const QByteArray now = Contents(c_.file("Dest/big.bmp"));
        EXPECT_TRUE(now == "old picture" || now == big) << now.size() << " bytes";
        EXPECT_EQ(HiddenEntries(c_.file("Dest")), QStringList());
    }
    EXPECT_EQ(Contents(source), big);
}

// File systems without unnamed temporary files or file modes (FAT, FUSE,
// shares), as the copy meets them.
int NoUnnamedFiles(const char*) {
    errno = EOPNOTSUPP;
    return -1;
}
int NoModes(int, mode_t) {
    errno = EPERM;
    return -1;
}
constexpr CopyCalls kFatLike{NoUnnamedFiles, NoModes};

class PlainFileSystemCopyTest : public FileCopyTest {
protected:
    void copy(const char* name) const { CopyHostFile(source_, c_.file(QString("Dest/") + name), kFatLike); }
    // A hidden file as a copy killed mid-way leaves it, last changed `age` ago.
    QString plant(const QString& name, std::time_t age) const {
        const QString path = c_.write("Dest/" + name, "partial copy");
        const struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - age, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, Raw(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
        return path;
    }
};

TEST_F(PlainFileSystemCopyTest, TheCopySucceedsWithoutTheModeAndLeavesNothingHidden) {
    c_.write("Dest/a.bmp", "old picture");
    copy("a.bmp");
    copy("new.bmp");
    for (const char* name : {"Dest/a.bmp", "Dest/new.bmp"}) {
        EXPECT_EQ(Contents(c_.file(name)), payload_) << name;
        EXPECT_EQ(Stat(c_.file(name)).st_mtim.tv_nsec, 789000123) << name;
    }
    expectSourceWhole();
    expectNoLeftovers();
}

TEST_F(PlainFileSystemCopyTest, AFailedCopyLeavesNoHiddenFile) {
    c_.write("Dest/a.bmp", "old picture");
    EXPECT_TRUE(FailsOnAFullDisk([&] { copy("a.bmp"); }));
    EXPECT_EQ(Contents(c_.file("Dest/a.bmp")), "old picture");
    expectNoLeftovers();
}

// What a killed copy left is ours by its name, its owner and its age; the
// next copy into the folder takes it away and leaves everything else.
TEST_F(PlainFileSystemCopyTest, TheNextCopyRemovesStaleHiddenCopiesOfOursOnly) {
    constexpr std::time_t kHour = 3600;
    const QString stale[] = {plant(".qpcopy.Ab3xZ9", kHour), plant(".qpcopy.4242.0", kHour)};
    const QString kept[] = {
        plant(".qpcopy.Ab3xZ9x", kHour),  // not a name we give
        plant(".qpcopy.", kHour),        plant(".qpcopy.42.x", kHour),
        plant(".qpcopyAb3xZ9", kHour),   plant(".qpcopy.Fresh1", 10),  // a copy may still be writing it
        c_.mkdir("Dest/.qpcopy.Folder"),                               // not a file
    };
    ASSERT_EQ(symlink("../Pics/a.bmp", Raw(c_.file("Dest/.qpcopy.Link01")).constData()), 0);
    copy("a.bmp");
    for (const QString& path : stale) EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : kept) EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(S_ISLNK(Stat(c_.file("Dest/.qpcopy.Link01")).st_mode));
    EXPECT_EQ(Contents(c_.file("Dest/a.bmp")), payload_);
    expectSourceWhole();
}

}  // namespace
}  // namespace platform
