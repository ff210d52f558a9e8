#include "platform/files/file_system.h"

#include "platform/core/error.h"
#include "platform/core/posix_file.h"
#include "platform/files/host_copy.h"
#include "platform/files/test_printing.h"
#include "test_support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <functional>
#include <stop_token>
#include <vector>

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
        {"group-writable.bmp", 0464, false},  // its owner may not write it, root or not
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
        // A kill in the instant between naming the finished copy and putting
        // it in place (a slow parent can land there) leaves it hidden but whole.
        for (const QString& hidden : HiddenEntries(c_.file("Dest")))
            EXPECT_EQ(Contents(c_.file("Dest/" + hidden)), big) << hidden.toStdString();
    }
    // Whatever the kills left, the next copy takes away.
    files_.FileCopy("C:\\Pics\\a.bmp", "C:\\Dest\\a.bmp");
    EXPECT_EQ(HiddenEntries(c_.file("Dest")), QStringList());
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
    void copy(const char* name) const {
        CopyHostFile(source_, c_.file(QString("Dest/") + name), Existing::Replace, {}, kFatLike);
    }
    // A hidden file as a copy killed mid-way leaves it.
    QString plant(const QString& name) const { return c_.write("Dest/" + name, "partial copy"); }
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

// What a killed copy left is ours by its name and its owner, and no process
// holds it; the next copy into the folder takes it away at once and leaves
// everything else, a copy still writing its own included.
TEST_F(PlainFileSystemCopyTest, TheNextCopyRemovesLeftoverHiddenCopiesOfOursOnly) {
    const QString leftovers[] = {plant(".qpcopy.Ab3xZ9"), plant(".qpcopy.4242.0")};
    const QString kept[] = {
        plant(".qpcopy.Ab3xZ9x"),  // not a name we give
        plant(".qpcopy."),
        plant(".qpcopy.42.x"),
        plant(".qpcopyAb3xZ9"),
        c_.mkdir("Dest/.qpcopy.Folder"),  // not a file
    };
    const QString writing = plant(".qpcopy.Live01");
    const UniqueFd held = OpenFile(Raw(writing), O_RDONLY);
    ASSERT_EQ(flock(held.get(), LOCK_EX), 0);  // as a copy in another process holds it
    ASSERT_EQ(symlink("../Pics/a.bmp", Raw(c_.file("Dest/.qpcopy.Link01")).constData()), 0);
    copy("a.bmp");
    for (const QString& path : leftovers) EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : kept) EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(writing));
    EXPECT_TRUE(S_ISLNK(Stat(c_.file("Dest/.qpcopy.Link01")).st_mode));
    EXPECT_EQ(Contents(c_.file("Dest/a.bmp")), payload_);
    expectSourceWhole();
}

// Killed while it writes a hidden copy, a copy leaves it behind; the next one
// into the folder removes it at once.
TEST_F(PlainFileSystemCopyTest, ACopyKilledMidWayLeavesAHiddenFileTheNextCopyRemoves) {
    c_.write("Pics/big.bmp", Payload(8 * 1024 * 1024));
    int written[2];
    ASSERT_EQ(pipe(written), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // After its first piece the copy says so and waits to be killed.
        const CopyWatch watch{{}, [&](std::int64_t, std::int64_t) {
                                  if (write(written[1], "w", 1) == 1) pause();
                              }};
        try {
            CopyHostFile(c_.file("Pics/big.bmp"), c_.file("Dest/big.bmp"), Existing::Replace, watch, kFatLike);
        } catch (const Error&) {}
        _exit(0);
    }
    char mark = 0;
    ASSERT_EQ(read(written[0], &mark, 1), 1);
    kill(child, SIGKILL);
    close(written[0]);
    close(written[1]);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    ASSERT_EQ(HiddenEntries(c_.file("Dest")).size(), 1u) << "what the kill left";
    copy("a.bmp");
    EXPECT_EQ(HiddenEntries(c_.file("Dest")), QStringList());
    EXPECT_FALSE(QFileInfo::exists(c_.file("Dest/big.bmp")));
}

// Called off at each stage of a large copy, on a file system like FAT and on
// one with unnamed files: the source and the file in the way stay as they
// were, and nothing is left beside them.
TEST_F(FileCopyTest, ACancelledCopyLeavesSourceAndTargetAsTheyWere) {
    const QByteArray big = Payload(5 * 1024 * 1024 + 3);  // six pieces
    const QString source = c_.write("Pics/big.bmp", big);
    const QString target = c_.write("Dest/big.bmp", "the old copy");
    const struct {
        const char* stage;
        std::int64_t stopAfter;  // bytes written when the stop comes; -1 before the copy starts
    } stages[] = {{"before it starts", -1},
                  {"after the first piece", 1 << 20},
                  {"half-way", 3 << 20},
                  {"after the last piece", big.size()}};
    for (const CopyCalls* calls : {&HostCopyCalls(), &kFatLike}) {
        for (const auto& s : stages) {
            SCOPED_TRACE(std::string(s.stage) + (calls == &kFatLike ? ", hidden temporary" : ", unnamed temporary"));
            std::stop_source stop;
            if (s.stopAfter < 0) stop.request_stop();
            std::int64_t seen = 0;
            const CopyWatch watch{stop.get_token(), [&](std::int64_t done, std::int64_t total) {
                                      EXPECT_EQ(total, big.size());
                                      seen = done;
                                      if (done >= s.stopAfter) stop.request_stop();
                                  }};
            try {
                CopyHostFile(source, target, Existing::Replace, watch, *calls);
                ADD_FAILURE() << "the copy was not called off";
            } catch (const Error& error) { EXPECT_EQ(error.cause(), Cause::Cancelled) << error.what(); }
            EXPECT_EQ(seen, std::max<std::int64_t>(s.stopAfter, 0));
            EXPECT_EQ(Contents(target), "the old copy");
            EXPECT_EQ(Contents(source), big);
            expectNoLeftovers();
        }
    }
}

TEST_F(FileCopyTest, KeepingBothGivesTheCopyTheFirstFreeNumber) {
    const struct {
        const char* name;
        std::vector<const char*> taken;
        const char* written;
    } cases[] = {
        {"a.bmp", {"a.bmp"}, "a (2).bmp"},
        {"b.bmp", {"b.bmp", "b (2).bmp"}, "b (3).bmp"},
        {"c.bmp", {"c.bmp", "c (3).bmp"}, "c (2).bmp"},
        {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (2).gz"},
        {".hidden", {".hidden"}, ".hidden (2)"},
        {"plain", {"plain"}, "plain (2)"},
        {"gone.bmp", {}, "gone.bmp"},  // taken away since the question: the name itself is free
    };
    for (const CopyCalls* calls : {&HostCopyCalls(), &kFatLike}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(QDir(c_.file("Dest")).removeRecursively());
            c_.mkdir("Dest");
            for (const char* name : c.taken) c_.write(QString("Dest/") + name, name);
            EXPECT_EQ(CopyHostFile(source_, c_.file(QString("Dest/") + c.name), Existing::KeepBoth, {}, *calls),
                      c_.file(QString("Dest/") + c.written));
            EXPECT_EQ(Contents(c_.file(QString("Dest/") + c.written)), payload_);
            for (const char* name : c.taken) EXPECT_EQ(Contents(c_.file(QString("Dest/") + name)), name);
            EXPECT_EQ(QDir(c_.file("Dest")).entryList({".qpcopy*"}, QDir::AllEntries | QDir::Hidden), QStringList());
        }
    }
}

TEST_F(FileCopyTest, TheLookBeforeACopyTellsAnIdenticalFileFromADifferentOne) {
    QByteArray sameSize = payload_;
    sameSize[sameSize.size() - 1] = static_cast<char>(~sameSize.back());  // the last byte of the last piece
    const struct {
        const char* name;
        QByteArray contents;  // empty: no file there
        bool identical;
    } cases[] = {{"none.bmp", {}, false},
                 {"same.bmp", payload_, true},
                 {"last-byte.bmp", sameSize, false},
                 {"shorter.bmp", payload_.left(100), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = c_.file(QString("Dest/") + c.name);
        if (!c.contents.isEmpty()) c_.write(QString("Dest/") + c.name, c.contents);
        const CopyCheck check = CheckHostCopy(source_, target);
        EXPECT_EQ(check.exists, !c.contents.isEmpty());
        EXPECT_EQ(check.identical, c.identical);
        EXPECT_EQ(check.source.size, payload_.size());
        EXPECT_EQ(check.source.modified.toSecsSinceEpoch(), 1580702706);
        if (check.exists) { EXPECT_EQ(check.target.size, c.contents.size()); }
    }
}

// The cause of a refused copy, as the message names it.
TEST_F(FileCopyTest, ARefusedCopyCarriesItsCause) {
    const QString readOnly = c_.write("Dest/locked.bmp", "old");
    ASSERT_EQ(chmod(Raw(readOnly).constData(), 0444), 0);
    const QString shut = c_.mkdir("Shut");
    ASSERT_EQ(chmod(Raw(shut).constData(), 0555), 0);
    const struct {
        const char* what;
        QString source;
        QString destination;
        Cause cause;
        bool needsOwnerOnly;  // root writes into any folder
    } cases[] = {
        {"onto itself", source_, source_, Cause::SameFile, false},
        {"a source that vanished", c_.file("Pics/gone.bmp"), c_.file("Dest/gone.bmp"), Cause::Deleted, false},
        {"onto a read-only file", source_, readOnly, Cause::ReadOnlyTarget, false},
        {"into a folder it may not write", source_, c_.file("Shut/a.bmp"), Cause::NotWritable, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsOwnerOnly && geteuid() == 0) continue;
        for (const bool look : {true, false}) {
            try {
                if (look) {
                    CheckHostCopy(c.source, c.destination);
                } else {
                    CopyHostFile(c.source, c.destination);
                }
                if (look && c.cause == Cause::NotWritable) continue;  // known only once writing
                ADD_FAILURE() << (look ? "the look" : "the copy") << " went through";
            } catch (const Error& error) { EXPECT_EQ(error.cause(), c.cause) << error.what(); }
        }
    }
    EXPECT_EQ(Contents(readOnly), "old");
    expectSourceWhole();
}

}  // namespace
}  // namespace platform
