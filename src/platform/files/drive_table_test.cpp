#include "platform/files/drive_table.h"

#include "platform/core/error.h"
#include "platform/files/host_drives.h"
#include "platform/files/test_printing.h"
#include "test_support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace platform {
namespace {

// c: and d: on scratch folders, e: on a folder that does not exist (an empty
// card reader); c: stands in "C:\Work", d: in "D:\Pics".
class DriveTableTest : public ::testing::Test {
protected:
    // The folders are made first because setCurrentFolder() raises Error for a missing one.
    // Neither call changes the current drive, so c:, the first in the table, stays current.
    DriveTableTest() {
        c_.mkdir("Work/Sub");
        d_.mkdir("Pics/Old");
        table_.setCurrentFolder("d:\\Pics");
        table_.setCurrentFolder("c:\\Work");
    }

    // Both folders are declared before table_, whose initializer reads their paths; members are
    // built in declaration order.
    test_support::TempDir c_;
    test_support::TempDir d_;
    DriveTable table_{{{"c:", c_.path(), ""}, {"D:", d_.path(), "CARD"}, {"e:", c_.file("reader"), "CD"}}};
};

TEST_F(DriveTableTest, ResolvesPathsAgainstCurrentDriveAndFolders) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"", "C:\\Work"},
        {"Sub", "C:\\Work\\Sub"},
        {"Sub\\new.bmp", "C:\\Work\\Sub\\new.bmp"},
        {".", "C:\\Work"},
        {"..", "C:\\"},
        {"..\\..\\..\\Sub", "C:\\Sub"},
        {"\\", "C:\\"},
        {"\\Pics", "C:\\Pics"},
        {"c:", "C:\\Work"},
        {"C:\\", "C:\\"},
        {"c:\\Work\\.\\Sub\\..\\Sub\\", "C:\\Work\\Sub"},
        {"c:/Work//Sub/", "C:\\Work\\Sub"},
        {"d:", "D:\\Pics"},
        {"D:Old", "D:\\Pics\\Old"},
        {"d:..", "D:\\"},
        {"d:\\", "D:\\"},
        {"d:\\x\\..\\..\\y", "D:\\y"},
    };
    for (const auto& test : cases) { EXPECT_EQ(table_.absolute(test.path), test.expected) << test.path; }
}

// Lookups and setters raise, while isReady() just answers false. The last check shows that the
// failed calls left the current drive alone.
TEST_F(DriveTableTest, UnknownDriveRaises) {
    EXPECT_THROW(table_.absolute("q:\\Pics"), Error);
    EXPECT_THROW(table_.toHost("q:"), Error);
    EXPECT_THROW(table_.currentFolder("q:"), Error);
    EXPECT_THROW(table_.setCurrentDrive("q:"), Error);
    EXPECT_THROW(table_.setCurrentFolder("q:\\"), Error);
    EXPECT_FALSE(table_.isReady("q:"));
    EXPECT_EQ(table_.currentDrive(), "c:");
}

// Readiness follows the disk at the time of the call, not when the table was built, so drives come
// and go within this test.
TEST_F(DriveTableTest, DriveWithoutItsFolderIsNotReady) {
    EXPECT_TRUE(table_.isReady("C:"));
    EXPECT_FALSE(table_.isReady("e:"));
    EXPECT_THROW(table_.setCurrentDrive("e:"), Error);
    EXPECT_THROW(table_.absolute("e:\\"), Error);
    EXPECT_THROW(table_.toHost("e:a.bmp"), Error);
    EXPECT_THROW(table_.setCurrentFolder("E:\\"), Error);
    EXPECT_EQ(table_.currentDrive(), "c:");

    c_.mkdir("reader");  // the medium goes in
    EXPECT_TRUE(table_.isReady("e:"));
    table_.setCurrentDrive("e:");
    // No folder was ever set for e:, so it stands on its root.
    EXPECT_EQ(table_.currentDirectory(), "E:\\");

    ASSERT_TRUE(QDir(d_.path()).removeRecursively());  // the card is pulled
    EXPECT_FALSE(table_.isReady("d:"));
    EXPECT_THROW(table_.absolute("d:"), Error);
}

TEST_F(DriveTableTest, EachDriveKeepsItsOwnCurrentFolder) {
    // Only the letter counts here: D:\anything does not exist, and d: keeps the folder it
    // remembered.
    table_.setCurrentDrive("D:\\anything");
    EXPECT_EQ(table_.currentDrive(), "d:");
    EXPECT_EQ(table_.currentDirectory(), "D:\\Pics");
    EXPECT_EQ(table_.absolute("Old"), "D:\\Pics\\Old");
    EXPECT_EQ(table_.absolute("\\"), "D:\\");

    table_.setCurrentFolder("c:Sub");  // another drive's folder: the current drive stays
    EXPECT_EQ(table_.currentDrive(), "d:");
    EXPECT_EQ(table_.currentFolder("C:"), "C:\\Work\\Sub");

    // Relative names now start from D:\Pics, so this one means D:\Pics\Missing. A failed call
    // keeps the folder remembered before.
    EXPECT_THROW(table_.setCurrentFolder("Missing"), Error);
    EXPECT_THROW(table_.setCurrentFolder("..\\Pics\\file.bmp"), Error);  // a file is no folder
    EXPECT_EQ(table_.currentDirectory(), "D:\\Pics");
}

TEST_F(DriveTableTest, HostNamesAreFoundWithoutRegardToCase) {
    c_.write("Work/Sub/Photo.JPG", "x");
    c_.mkdir("Work/SUB");  // an exact spelling wins over a match in another case

    // Each level is matched by itself: WORK has no exact entry and finds Work, Sub is exact and so
    // beats SUB, and photo.jpg finds Photo.JPG.
    EXPECT_EQ(table_.toHost("c:\\WORK\\Sub\\photo.jpg"), c_.path() + "/Work/Sub/Photo.JPG");
    EXPECT_EQ(table_.toHost("c:\\work\\SUB"), c_.path() + "/Work/SUB");
    EXPECT_EQ(table_.toHost("c:\\work\\sub"), c_.path() + "/Work/SUB");  // neither exact: the first by name
    // A name without a match is kept as spelled, so a path to something not yet created still
    // converts.
    EXPECT_EQ(table_.toHost("c:\\work\\new\\a.bmp"), c_.path() + "/Work/new/a.bmp");
    EXPECT_EQ(table_.toHost("D:\\"), d_.path());

    table_.setCurrentFolder("C:\\WORK\\Sub");
    EXPECT_EQ(table_.currentFolder("c:"), "C:\\Work\\Sub");  // remembered as the host spells it
}

// The host paths need not exist; a.bmp was never created. The "x/elsewhere" case starts with the
// same characters as c:'s root but lies in a sibling folder, so comparing bare prefixes would give
// a wrong answer.
TEST_F(DriveTableTest, HostPathsMapBackToTheDriveThatHoldsThem) {
    const struct {
        QString hostPath;
        QString expected;
    } cases[] = {
        {c_.path(), "C:\\"},
        {c_.path() + "/Work/Sub/", "C:\\Work\\Sub"},
        {c_.path() + "/Work/../Work/a.bmp", "C:\\Work\\a.bmp"},
        {d_.path() + "/Pics", "D:\\Pics"},
        {c_.path() + "/Work/back\\slash", ""},
        {c_.path() + "x/elsewhere", ""},
        {"Work/Sub", ""},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(table_.fromHost(test.hostPath), test.expected) << test.hostPath.toStdString();
    }
}

// Both roots hold the card's path, since "/" holds everything; the deeper root must win although
// c: comes first in the table.
TEST(DriveTableNesting, InnerMountBelongsToItsOwnDrive) {
    test_support::TempDir card;
    const DriveTable table({{"c:", "/", ""}, {"d:", card.path(), "CARD"}});
    EXPECT_EQ(table.fromHost(card.path() + "/a.bmp"), "D:\\a.bmp");
    EXPECT_EQ(table.fromHost("/usr/share"), "C:\\usr\\share");
    EXPECT_EQ(table.toHost("C:\\usr\\share"), "/usr/share");
}

TEST(FindDrives, LettersEachMountFolderInOrder) {
    test_support::TempDir host;
    host.mkdir("media/ann/USB");
    host.mkdir("media/ann/CARD");
    host.mkdir("media/ann/.trash");
    host.write("media/ann/notes.txt", "");
    host.mkdir("mnt/disk");

    // run/media/ann was never created and adds nothing. Letters follow the order of the given
    // folders, then the names, so CARD comes before USB although it was made later.
    const auto drives = FindDrives("/", {host.file("media/ann"), host.file("run/media/ann"), host.file("mnt")});

    ASSERT_EQ(drives.size(), 4u);
    const struct {
        const char* letter;
        QString root;
        const char* label;
    } expected[] = {
        {"c:", "/", ""},
        {"d:", host.file("media/ann/CARD"), "CARD"},
        {"e:", host.file("media/ann/USB"), "USB"},
        {"f:", host.file("mnt/disk"), "disk"},
    };
    for (std::size_t i = 0; i < drives.size(); ++i) {
        EXPECT_EQ(drives[i].letter, expected[i].letter);
        EXPECT_EQ(drives[i].hostRoot, expected[i].root);
        EXPECT_EQ(drives[i].label, expected[i].label);
    }
}

TEST(FindDrives, StopsAtTheLastLetter) {
    test_support::TempDir host;
    // Two-digit padding makes name order equal number order. With c: on the root, d: to z: leave
    // room for 23 of the 30 folders, m00 to m22, hence 24 drives.
    for (int i = 0; i < 30; ++i) host.mkdir(QStringLiteral("mnt/m%1").arg(i, 2, 10, QChar(u'0')));
    const auto drives = FindDrives("/", {host.file("mnt")});
    ASSERT_EQ(drives.size(), 24u);
    EXPECT_EQ(drives.back().letter, "z:");
    EXPECT_EQ(drives.back().label, "m22");
}

// Letters are the user's names for the media: while the program runs a
// letter never moves to another medium, and a medium that comes back gets
// its letter again.
TEST(DriveTableFollow, LettersListedNeverChange) {
    test_support::TempDir host;
    for (const char* folder : {"c", "usb", "card", "disk"}) host.mkdir(folder);
    const auto drive = [&](const char* letter, const char* folder) {
        return DriveInfo{letter, host.file(folder), folder};
    };
    DriveTable table({drive("c:", "c"), drive("d:", "usb")});
    table.setCurrentFolder("D:\\");
    const auto letters = [&] {
        QStringList shown;
        for (const DriveInfo& info : table.drives()) shown << info.letter + "=" + info.label;
        return shown.join(' ').toStdString();
    };
    const struct {
        const char* what;
        std::vector<DriveInfo> offered;  // with the letters the host's scan gave
        bool changed;
        const char* after;
    } cases[] = {
        {"nothing new", {drive("c:", "c"), drive("d:", "usb")}, false, "c:=c d:=usb"},
        {"a card before the stick in the scan",
         {drive("c:", "c"), drive("d:", "card"), drive("e:", "usb")},
         true,
         "c:=c d:=usb e:=card"},
        {"the stick pulled out", {drive("c:", "c"), drive("d:", "card")}, true, "c:=c e:=card"},
        {"a disk while the stick is out",
         {drive("c:", "c"), drive("d:", "card"), drive("e:", "disk")},
         true,
         "c:=c e:=card f:=disk"},
        {"the stick back",
         {drive("c:", "c"), drive("d:", "disk"), drive("e:", "usb"), drive("f:", "card")},
         true,
         "c:=c d:=usb e:=card f:=disk"},
        {"all media gone; the first drive stays", {}, true, "c:=c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table.Follow(c.offered), c.changed) << c.what;
        EXPECT_EQ(letters(), c.after) << c.what;
    }
    EXPECT_FALSE(table.knows("d:"));
    EXPECT_THROW(table.toHost("D:\\"), Error);
    EXPECT_EQ(table.currentDrive(), "c:");
}

TEST(DriveTableFollow, ADriveBackStartsAtItsRoot) {
    test_support::TempDir host;
    host.mkdir("c");
    host.mkdir("usb/Pics");
    const DriveInfo c{"c:", host.file("c"), ""};
    const DriveInfo usb{"d:", host.file("usb"), "usb"};
    DriveTable table({c, usb});
    table.setCurrentFolder("D:\\Pics");
    table.Follow({c});
    table.Follow({c, usb});
    EXPECT_EQ(table.currentFolder("d:"), "D:\\");
    EXPECT_EQ(table.toHost("D:\\Pics"), host.file("usb/Pics"));
}

TEST(MountPoints, ReadsTheFifthFieldWithItsEscapesUndone) {
    const QByteArray mountInfo =
        "26 32 0:24 / /proc rw,relatime - proc proc rw\n"
        "91 32 8:17 / /media/ann/MY\\040CARD rw,nosuid - vfat /dev/sdb1 rw\n"
        "92 32 8:18 / /mnt/back\\134slash rw - ext4 /dev/sdb2 rw\n"
        "\n";
    EXPECT_EQ(MountPoints(mountInfo), QSet<QString>({"/proc", "/media/ann/MY CARD", "/mnt/back\\slash"}));
}

TEST(FindDrives, CountsOnlyTheFoldersItIsToldTo) {
    test_support::TempDir host;
    host.mkdir("mnt/mounted");
    host.mkdir("mnt/left-behind");
    const auto drives =
        FindDrives("/", {host.file("mnt")}, [&](const QString& folder) { return folder == host.file("mnt/mounted"); });
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[1].letter, "d:");
    EXPECT_EQ(drives[1].label, "mounted");
}

TEST(DriveTableFromHost, StartsInTheWorkingFolder) {
    test_support::TempDir work;
    work.mkdir("Start Here");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.file("Start Here")));

    const DriveTable table = DriveTable::FromHost();
    // The working folder belongs to the whole process, so it is put back for later tests; the
    // table took its starting folder while it was built.
    QDir::setCurrent(before);

    EXPECT_EQ(table.drives().front().letter, "c:");
    EXPECT_EQ(table.drives().front().hostRoot, "/");
    EXPECT_EQ(table.currentDrive(), "c:");
    EXPECT_EQ(table.currentDirectory(), "C:" + work.file("Start Here").replace(u'/', u'\\'));
    EXPECT_EQ(table.currentFolder("c:"), table.currentDirectory());
}

}  // namespace
}  // namespace platform
