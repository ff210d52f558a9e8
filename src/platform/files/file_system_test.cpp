#include "platform/files/file_system.h"
#include "platform/files/folder_reader.h"

#include "platform/core/error.h"
#include "platform/files/test_printing.h"
#include "test_support/temp_dir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Suffixes are spelled in mixed case, and matching ignores case: "a.BMP" is found by "*.bmp".
const QString kFullPattern = "*.bmp;*.gif;*.jpg;*.ico;*.cur;*.Rle;*.Dib;*.Wmf;*.Emf";

class FileSystemTest : public ::testing::Test {
protected:
    QString host(const QString& relative) const { return c_.file(relative); }

    test_support::TempDir c_;
    DriveTable drives_{{{"c:", c_.path(), ""}, {"e:", c_.file("reader"), "CD"}}};
    // Keeps a reference to drives_, so drives_ must be declared first, and a folder change made on
    // drives_ is seen by files_ at once.
    FileSystem files_{drives_};
};

// One folder with everything a listing must sort out.
class ListingTest : public FileSystemTest {
protected:
    ListingTest() {
        for (const char* name : {"b.bmp", "A.bmp", "a.BMP", "B.jpg", "c.gif", "notes.txt", ".hidden.bmp"}) {
            c_.write(QString("Pics/") + name, "x");
        }
        // folder.bmp matches the picture patterns by name, so only its kind keeps it out of the
        // file listings.
        for (const char* name : {"Zeta", "alpha", "Beta", ".git", "folder.bmp"}) c_.mkdir(QString("Pics/") + name);
        // Link targets are relative to the folder that holds the link. link.bmp and linkdir must
        // be listed as the file and the folder they point to; the two dangling links must vanish.
        EXPECT_EQ(symlink("b.bmp", QFile::encodeName(host("Pics/link.bmp")).constData()), 0);
        EXPECT_EQ(symlink("nowhere.bmp", QFile::encodeName(host("Pics/dead.bmp")).constData()), 0);
        EXPECT_EQ(symlink("alpha", QFile::encodeName(host("Pics/linkdir")).constData()), 0);
        EXPECT_EQ(symlink("gone", QFile::encodeName(host("Pics/deaddir")).constData()), 0);
        // Names a Windows path cannot carry.
        EXPECT_EQ(close(creat(QFile::encodeName(host("Pics/back\\slash.bmp")).constData(), 0600)), 0);
        EXPECT_EQ(mkdir(QFile::encodeName(host("Pics/x\\y")).constData(), 0700), 0);
        // The lone 0xff byte is appended after encoding, because a QString could not carry it
        // through to the file name.
        EXPECT_EQ(close(creat((QFile::encodeName(host("Pics/bad")) + "\xff.bmp").constData(), 0600)), 0);  // no UTF-8
        // A pipe has a matching name but is neither a regular file nor a folder.
        EXPECT_EQ(mkfifo(QFile::encodeName(host("Pics/pipe.bmp")).constData(), 0600), 0);
    }
};

TEST_F(ListingTest, FilesAreSortedAndFiltered) {
    // "A.bmp" and "a.BMP" are equal without regard to case, so the exact comparison decides and
    // puts "A" before "a".
    EXPECT_EQ(files_.Files("C:\\Pics", kFullPattern),
              QStringList({"A.bmp", "a.BMP", "b.bmp", "B.jpg", "c.gif", "link.bmp"}));
    EXPECT_EQ(files_.Files("c:\\pics\\", "*.*"),
              QStringList({"A.bmp", "a.BMP", "b.bmp", "B.jpg", "c.gif", "link.bmp", "notes.txt"}));
    EXPECT_EQ(files_.Files("C:\\Pics", "*.ico;*.cur"), QStringList());
}

TEST_F(ListingTest, SubFoldersAreSortedAndFiltered) {
    EXPECT_EQ(files_.SubFolders("C:\\Pics"), QStringList({"alpha", "Beta", "folder.bmp", "linkdir", "Zeta"}));
}

TEST_F(ListingTest, RelativeFolderIsTakenFromTheCurrentFolder) {
    drives_.setCurrentFolder("C:\\Pics");
    EXPECT_EQ(files_.Files("", "*.gif"), QStringList({"c.gif"}));
    EXPECT_EQ(files_.SubFolders("alpha"), QStringList());
}

TEST_F(ListingTest, MissingFolderRaises) {
    const QString folder = "C:\\Pics\\alpha";
    ASSERT_TRUE(QDir(host("Pics/alpha")).removeRecursively());
    EXPECT_THROW(files_.Files(folder, "*.*"), Error);
    EXPECT_THROW(files_.SubFolders(folder), Error);
    EXPECT_THROW(files_.Files("C:\\Pics\\c.gif", "*.*"), Error);  // a file is no folder
    EXPECT_THROW(files_.Files("E:\\", "*.*"), Error);             // drive not ready
    EXPECT_THROW(files_.SubFolders("q:\\"), Error);               // no such drive
}

TEST_F(FileSystemTest, FileLenIsSixtyFourBit) {
    const QString path = c_.write("big.bmp", "");
    // Extends the empty file to 5 * 2^30 = 5368709120 bytes, more than 32 bits can hold.
    ASSERT_EQ(truncate(QFile::encodeName(path).constData(), 5LL << 30), 0);  // sparse: no disk used
    c_.write("small.bmp", "12345");
    c_.mkdir("Pics");

    EXPECT_EQ(files_.FileLen("C:\\big.bmp"), 5LL << 30);
    // A relative name works because c: starts on its root.
    EXPECT_EQ(files_.FileLen("small.bmp"), 5);
    EXPECT_THROW(files_.FileLen("C:\\missing.bmp"), Error);
    EXPECT_THROW(files_.FileLen("C:\\Pics"), Error);
    EXPECT_THROW(files_.FileLen("E:\\a.bmp"), Error);
}

TEST_F(FileSystemTest, FileDateTimeShowsTheDateWithItsYearAndSeconds) {
    const QString path = c_.write("a.bmp", "x");
    const QDateTime changed(QDate(2021, 11, 23), QTime(17, 4, 9));
    // The first entry is the access time, left as it is by UTIME_OMIT; the second sets the time of
    // last change.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {changed.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);

    const QString text = files_.FileDateTime("C:\\a.bmp");
    EXPECT_TRUE(text.contains("2021")) << text.toStdString();
    // The hour is left out of the check because a locale may show 17 as 5.
    EXPECT_TRUE(text.contains(":04:09")) << text.toStdString();

    c_.mkdir("Pics");
    EXPECT_FALSE(files_.FileDateTime("C:\\Pics").isEmpty());
    EXPECT_THROW(files_.FileDateTime("C:\\missing.bmp"), Error);
}

// The trash is the data folder's, made when missing; where none can be made
// the file stays, and no stray trash is left in the folder the user browses.
TEST_F(FileSystemTest, MoveToTrashTakesTheFileToTheTrashOrLeavesItWhereItWas) {
    const struct {
        const char* what;
        const char* dataHome;  // below the scratch folder
        const char* blocker;   // a plain file in the way, or none
        bool trashed;
    } cases[] = {
        {"a data folder that exists", "home/share", nullptr, true},
        {"a data folder not made yet", "home/new/share", nullptr, true},
        {"a file where the data folder should be", "home/blocked", "home/blocked", false},
    };
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const QString savedCurrent = QDir::currentPath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c_.mkdir("home/share");
        if (c.blocker != nullptr) c_.write(c.blocker, "in the way");
        qputenv("HOME", QFile::encodeName(c_.file("home")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(c_.file(c.dataHome)));
        c_.write("Pics/a.bmp", "picture");
        QDir::setCurrent(host("Pics"));  // the folder browsed
        if (c.trashed) {
            files_.MoveToTrash("C:\\Pics\\a.bmp");
            EXPECT_TRUE(QFile::exists(c_.file(c.dataHome) + "/Trash/files/a.bmp"));
            EXPECT_TRUE(QFile::exists(c_.file(c.dataHome) + "/Trash/info/a.bmp.trashinfo"));
            EXPECT_FALSE(QFile::exists(host("Pics/a.bmp")));
        } else {
            EXPECT_THROW(files_.MoveToTrash("C:\\Pics\\a.bmp"), Error);
            EXPECT_TRUE(QFile::exists(host("Pics/a.bmp")));
        }
        const QStringList left = c.trashed ? QStringList() : QStringList{"a.bmp"};
        EXPECT_EQ(QDir(host("Pics")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), left);
        QDir(c_.file("home")).removeRecursively();
        QFile::remove(host("Pics/a.bmp"));
    }
    QDir::setCurrent(savedCurrent);
    qputenv("HOME", savedHome);
    qputenv("XDG_DATA_HOME", savedData);
}

TEST(FileSystemAppPath, IsTheProgramFolderOnC) {
    DriveTable drives = DriveTable::FromHost();
    const FileSystem files(drives);
    EXPECT_EQ(files.AppPath(), "C:" + QCoreApplication::applicationDirPath().replace(u'/', u'\\'));
}

TEST_F(FileSystemTest, AppPathOffEveryDriveRaises) {
    EXPECT_THROW(files_.AppPath(), Error);  // the test program lies outside the scratch drive
}

// The folder is removed while it is being listed, from inside the listing so
// that the moment is exact, with more names than one read of the folder
// brings: the listing ends with Error or with names it really read.
TEST(ReadFolder, AFolderRemovedWhileListedEndsTheListingCleanly) {
    test_support::TempDir dir;
    QSet<QString> written;
    // 3000 entries make the folder too large for one read, so the removal falls in the middle of
    // the listing.
    for (int i = 0; i < 3000; ++i)
        written.insert(QFileInfo(dir.write(QString("Pics/picture-%1.bmp").arg(i), "x")).fileName());
    const QString folder = dir.file("Pics");
    bool removed = false;
    // Runs inside ReadFolder, before the entry's kind is looked up. Accepting each name lets the
    // listing go on to entries that are already gone.
    const auto removeOnFirstName = [&](const QString&) {
        if (!removed) removed = QDir(folder).removeRecursively();
        return true;
    };
    try {
        const QStringList names = ReadFolder(folder, EntryKind::File, removeOnFirstName);
        // Equal sizes mean that no name was listed twice.
        EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
        for (const QString& name : names) EXPECT_TRUE(written.contains(name)) << name.toStdString();
    } catch (const Error&) {}
    EXPECT_TRUE(removed);
    // The folder is gone by now, so opening it already fails.
    EXPECT_THROW(ReadFolder(folder, EntryKind::File, removeOnFirstName), Error);
}

}  // namespace
}  // namespace platform
