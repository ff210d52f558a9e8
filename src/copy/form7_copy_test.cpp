#include "copy/copy_test_support.h"
#include "platform/ui/testing/user_input.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <optional>
#include <utility>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace copy {
namespace {

using platform::testing::Click;
using platform::testing::ClickFileEntry;
using platform::testing::OpenFolder;
using platform::testing::PickDrive;
using Shown = platform::testing::RecordingMessageBox::Shown;

// Spelled out again because form7.cpp keeps its own text in an unnamed namespace, and so a change
// of wording there fails here.
const QString kFailed = QStringLiteral(
    "1) The File is not accessible!  OR    2) Make sure the folder is not the same as the original folder!  OR   "
    "3)Make Sure your storage media has enough disk space ");

// Compares the boxes in the order they were shown. The size check has to be an ASSERT: it leaves
// this function before the loop could index past the end of the shorter list. The calling test
// still goes on.
void ExpectShown(const std::vector<Shown>& shown, const std::vector<Shown>& expected) {
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].text, expected[i].text) << i;
        EXPECT_EQ(shown[i].style, expected[i].style) << i;
        EXPECT_EQ(shown[i].title, expected[i].title) << i;
    }
}

const Shown kCompleted{"Process Completed!", 0, "Copy..."};
// The failure message: the usual text, and the file and the cause under it.
Shown FailedBox(const QString& line) { return {kFailed + "\n" + line, 16, "Quorvane Preview 1.0"}; }

class Copying : public testing::CopyDialogTest {
protected:
    // Opens the dialog on D:\Backup with a.bmp previewed in the main window.
    void OpenOnBackupWithPreview(const QString& name = "a.bmp") {
        // Must come before Open, since Form_Load reads the setting once and a later change does
        // not move the dialog.
        SetSetting("CopyPath", "D:\\Backup");
        Open();
        Preview(name);
    }
    void Preview(const QString& name) {
        ClickFileEntry(form->File1, name);
        // A filled Label4 is what CopySelectedFile takes as a selected file, so without it the
        // tests would meet "No File Selected!" instead of a copy.
        ASSERT_NE(form->Label4.Caption(), "");
    }
    QStringList FilesIn(const QString& windowsFolder) const {
        // Hidden and system files are listed too, so that a temporary file left behind by a copy
        // would show up.
        return QDir(desktop.drives.toHost(windowsFolder))
            .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
};

TEST_F(Copying, TheStartRestoresTheStoredFolderOrReportsIt) {
    const struct {
        const char* stored;
        const char* folder;
        const char* label;
        const char* drive;
        bool reported;
    } cases[] = {
        {"", "C:\\Pics", "C:\\Pics", "c:", false},                // first use: the main window's folder
        {"D:\\Backup", "D:\\Backup", "D:\\Backup", "d:", false},  // on another drive, restored as it was
        {"C:\\Pics\\Gone", "C:\\Pics", "", "c:", true},           // the folder has been deleted
        {"A:\\Pics", "C:\\Pics", "", "c:", true},                 // its drive is not ready
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        desktop.messages.shown.clear();
        // An empty value counts as no stored folder, so the first case leaves the folder list
        // where it starts.
        SetSetting("CopyPath", c.stored);
        Open();
        EXPECT_EQ(dialog().Dir1.Path(), c.folder);
        // The hidden file list must agree with the folder list even when the restore failed,
        // because copies go to its path.
        EXPECT_EQ(dialog().File1.Path(), c.folder);
        EXPECT_EQ(dialog().Label1.Caption(), c.label);
        EXPECT_EQ(dialog().Drive1.Drive(), c.drive);
        std::vector<Shown> expected;
        if (c.reported) expected.push_back({"Last Path not found", 16, "Quorvane Viewer"});
        ExpectShown(desktop.messages.shown, expected);
        EXPECT_TRUE(dialog().widget()->isVisible());
        // Without this the next Open would only bring the loaded dialog forward, and Form_Load
        // would not read the next case's setting.
        dialogs.Unload();
        QCoreApplication::processEvents();
    }
}

TEST_F(Copying, OkCopiesThePreviewedFileAndRemembersTheFolder) {
    OpenOnBackupWithPreview();
    SetSetting("CopyPath", "");
    Click(dialog().Command1);
    EXPECT_EQ(Bytes("D:\\Backup\\a.bmp"), Bytes("C:\\Pics\\a.bmp"));
    ExpectShown(desktop.messages.shown, {kCompleted});
    EXPECT_EQ(CopyPath(), "D:\\Backup");
    EXPECT_TRUE(dialog().widget()->isVisible()) << "the dialog stays open";
    ASSERT_EQ(dialog().copies.size(), 1u);
    EXPECT_EQ(dialog().copies[0].source, Host("C:\\Pics\\a.bmp"));
    EXPECT_EQ(dialog().copies[0].destination, Host("D:\\Backup\\a.bmp"));
}

TEST_F(Copying, EachOkReadsTheMainWindowAfreshAndCopiesAgain) {
    OpenOnBackupWithPreview();
    Click(dialog().Command1);
    // The selection moves while the dialog stays open. A source remembered from the first click
    // would copy a.bmp again and leave b.bmp out of the folder.
    Preview("b.bmp");
    SetSetting("CopyPath", "");
    Click(dialog().Command1);
    EXPECT_EQ(FilesIn("D:\\Backup"), QStringList({"a.bmp", "b.bmp"}));
    EXPECT_EQ(Bytes("D:\\Backup\\b.bmp"), Bytes("C:\\Pics\\b.bmp"));
    ExpectShown(desktop.messages.shown, {kCompleted, kCompleted});
    EXPECT_EQ(CopyPath(), "D:\\Backup") << "written again by the second click";
}

TEST_F(Copying, OkWithNothingToCopyReportsItAndStillRemembersTheFolder) {
    SetSetting("CopyPath", "D:\\Backup");
    Open();
    // No file has been previewed, so Label8 and Label4 are both empty and OK ends in the message.
    // The blank setting then shows that the folder is stored even when nothing is copied.
    SetSetting("CopyPath", "");
    Click(dialog().Command1);
    ExpectShown(desktop.messages.shown, {{"No File Selected!", 16, "Quorvane Viewer"}});
    EXPECT_TRUE(dialog().copies.empty());
    EXPECT_TRUE(FilesIn("D:\\Backup").isEmpty());
    EXPECT_EQ(CopyPath(), "D:\\Backup");
}

TEST_F(Copying, TheSlideShowPictureWinsOverThePreview) {
    OpenOnBackupWithPreview("a.bmp");
    // Both sources are now present: a.bmp through the preview and b.bmp through Label8. Only b.bmp
    // may arrive in D:\Backup.
    form->Label8.setCaption("C:\\Pics\\b.bmp");
    form->Label9.setCaption("b.bmp");
    Click(dialog().Command1);
    EXPECT_EQ(FilesIn("D:\\Backup"), QStringList{"b.bmp"});
    EXPECT_EQ(Bytes("D:\\Backup\\b.bmp"), Bytes("C:\\Pics\\b.bmp"));
    ExpectShown(desktop.messages.shown, {kCompleted});
}

// After a failed slide the show's path reads "error": it is taken relative to
// the process's current folder, like any bare name.
TEST_F(Copying, AnErrorSlideCopiesFromTheCurrentFolderOrFails) {
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "a file named error is there" : "no such file");
        if (present) desktop.write("C:\\Pics\\error", "not a picture");
        desktop.messages.shown.clear();
        SetSetting("CopyPath", "D:\\Backup");
        Open();
        form->Label8.setCaption("error");
        form->Label9.setCaption("error");
        Click(dialog().Command1);
        ExpectShown(
            desktop.messages.shown,
            {present ? kCompleted : FailedBox("error: the file has been deleted or renamed since it was listed.")});
        EXPECT_EQ(Exists("D:\\Backup\\error"), present);
        EXPECT_EQ(dialog().Caption(), "Select the Destination Folder");
        EXPECT_EQ(CopyPath(), "D:\\Backup");
        dialogs.Unload();
        QCoreApplication::processEvents();
    }
}

TEST_F(Copying, ACopyOntoItsOwnSourceFailsAndLeavesItWhole) {
    Open();  // starts on the folder the main window browses
    Preview("a.bmp");
    const QByteArray before = Bytes("C:\\Pics\\a.bmp");
    Click(dialog().Command1);
    ExpectShown(desktop.messages.shown,
                {FailedBox("a.bmp: the folder is the one it is in, and a file cannot replace itself.")});
    EXPECT_TRUE(dialog().copies.empty()) << "refused before it starts";
    EXPECT_TRUE(desktop.messages.asked.empty());
    EXPECT_EQ(Bytes("C:\\Pics\\a.bmp"), before);
    EXPECT_EQ(FilesIn("C:\\Pics"), QStringList({"a.bmp", "b.bmp"})) << "no partial file beside it";
    EXPECT_EQ(dialog().Caption(), "Select the Destination Folder");
    EXPECT_EQ(CopyPath(), "C:\\Pics");
}

// A file of the same name that differs is replaced only when the user says
// so; one that is the same needs no writing; a read-only one is refused; a
// name in another case is another file and is never touched.
TEST_F(Copying, AFileInTheWayIsReplacedOnlyWhenTheUserSaysSo) {
    const QByteArray source = Bytes("C:\\Pics\\a.bmp");
    const struct {
        const char* what;
        std::vector<std::pair<const char*, QByteArray>> inTheWay;
        mode_t mode;
        const char* answer;  // "" when nothing is asked
        std::vector<std::pair<const char*, QByteArray>> after;
        std::optional<Shown> message;
    } cases[] = {
        {"a different file, replaced", {{"a.bmp", "the old copy"}}, 0644, "&Replace", {{"a.bmp", source}}, kCompleted},
        {"a different file, kept",
         {{"a.bmp", "the old copy"}},
         0644,
         "&Cancel",
         {{"a.bmp", "the old copy"}},
         std::nullopt},
        {"a different file, both kept with (2) taken",
         {{"a.bmp", "the old copy"}, {"a (2).bmp", "another"}},
         0644,
         "&Keep both",
         {{"a.bmp", "the old copy"}, {"a (2).bmp", "another"}, {"a (3).bmp", source}},
         kCompleted},
        {"the same file", {{"a.bmp", source}}, 0444, "", {{"a.bmp", source}}, kCompleted},
        {"a read-only file",
         {{"a.bmp", "the old copy"}},
         0444,
         "",
         {{"a.bmp", "the old copy"}},
         FailedBox("a.bmp: the file of that name in that folder is read-only.")},
        {"a name in another case",
         {{"A.BMP", "the old copy"}},
         0444,
         "",
         {{"A.BMP", "the old copy"}, {"a.bmp", source}},
         kCompleted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        desktop.messages.shown.clear();
        desktop.messages.asked.clear();
        ASSERT_TRUE(QDir(desktop.drives.toHost("D:\\Backup")).removeRecursively());
        desktop.mkdir("D:\\Backup");
        for (const auto& [name, bytes] : c.inTheWay) {
            const QString path = desktop.write(QString("D:\\Backup\\") + name, bytes);
            ASSERT_EQ(chmod(path.toLocal8Bit().constData(), c.mode), 0);
        }
        OpenOnBackupWithPreview();
        if (*c.answer != '\0') desktop.messages.AnswerNext(c.answer);
        Click(dialog().Command1);
        ASSERT_EQ(desktop.messages.asked.size(), *c.answer != '\0' ? 1u : 0u);
        if (!desktop.messages.asked.empty()) {
            const auto& asked = desktop.messages.asked[0];
            EXPECT_EQ(asked.answers, QStringList({"&Replace", "&Keep both", "&Cancel"}));
            for (const QString& fact :
                 {QStringLiteral("\"a.bmp\""), QLocale().formattedDataSize(12),
                  QLocale().formattedDataSize(source.size()), desktop.files.FileDateTime("D:\\Backup\\a.bmp"),
                  desktop.files.FileDateTime("C:\\Pics\\a.bmp")}) {
                EXPECT_TRUE(asked.text.contains(fact)) << fact.toStdString() << " in " << asked.text.toStdString();
            }
        }
        ExpectShown(desktop.messages.shown, c.message ? std::vector<Shown>{*c.message} : std::vector<Shown>{});
        QStringList names;
        for (const auto& [name, bytes] : c.after) {
            names << name;
            EXPECT_EQ(Bytes(QString("D:\\Backup\\") + name), bytes) << name;
        }
        names.sort();
        EXPECT_EQ(FilesIn("D:\\Backup"), names);
        EXPECT_EQ(dialog().Caption(), "Select the Destination Folder");
        EXPECT_EQ(CopyPath(), "D:\\Backup");
        EXPECT_TRUE(dialog().widget()->isVisible());
        dialogs.Unload();
        QCoreApplication::processEvents();
    }
}

// The copy runs on the work service, the dialog live meanwhile: after half a
// second it shows how far it is, and Cancel then calls it off, leaving the
// file in the way as it was, no temporary file, and the dialog open.
TEST_F(Copying, ALongCopyShowsItsProgressAndCancelCallsItOff) {
    const QByteArray big = main_window::testing::Bmp(4, 4, 3 * 1024 * 1024);
    desktop.write("C:\\Pics\\big.bmp", big);
    desktop.write("D:\\Backup\\big.bmp", "the old copy");
    SetSetting("CopyPath", "D:\\Backup");
    Open();
    Preview("big.bmp");
    desktop.work.Hold();
    desktop.messages.AnswerNext("&Replace");
    Click(dialog().Command1);
    EXPECT_EQ(dialog().Caption(), "Copying...");
    ASSERT_TRUE(desktop.work.FinishOne()) << "the look at the destination";
    ASSERT_EQ(desktop.messages.asked.size(), 1u);
    ASSERT_EQ(desktop.work.Waiting(), 1) << "the copy";
    desktop.clock.Advance(400);
    EXPECT_FALSE(dialog().Label2.widget()->isVisible()) << "not before half a second";
    desktop.clock.Advance(200);
    EXPECT_TRUE(dialog().Label2.widget()->isVisible());
    EXPECT_EQ(dialog().Label2.Caption(),
              QString("%1 of %2 copied").arg(QLocale().formattedDataSize(0), QLocale().formattedDataSize(big.size())));
    Click(dialog().Command1);
    EXPECT_EQ(desktop.work.Waiting(), 1) << "OK waits for the copy to end";

    Click(dialog().Command2);
    EXPECT_TRUE(dialogs.Loaded()) << "Cancel called the copy off, not the dialog";
    EXPECT_EQ(desktop.work.StopsRequested(), 1);
    EXPECT_EQ(dialog().Caption(), "Select the Destination Folder");
    EXPECT_FALSE(dialog().Label2.widget()->isVisible());
    desktop.work.Release();  // the copy sees its stop
    EXPECT_TRUE(desktop.messages.shown.empty());
    EXPECT_EQ(Bytes("D:\\Backup\\big.bmp"), "the old copy");
    EXPECT_EQ(FilesIn("D:\\Backup"), QStringList{"big.bmp"}) << "no temporary file";
    EXPECT_EQ(Bytes("C:\\Pics\\big.bmp"), big);

    Click(dialog().Command1);  // a new copy, answered afresh
    EXPECT_EQ(desktop.messages.asked.size(), 2u);
    EXPECT_EQ(Bytes("D:\\Backup\\big.bmp"), "the old copy") << "cancelled at the question";
    EXPECT_TRUE(desktop.messages.shown.empty());
}

// The previewed file was deleted and one of its name in another case took
// its place: that other file is not copied under the previewed name.
TEST_F(Copying, APreviewedFileThatIsGoneFailsTheCopyEvenWithItsNameInAnotherCase) {
    desktop.write("C:\\Pics\\Pic.bmp", main_window::testing::Bmp(5, 5));
    OpenOnBackupWithPreview("Pic.bmp");
    ASSERT_TRUE(QFile::remove(desktop.drives.toHost("C:\\Pics\\Pic.bmp")));
    desktop.write("C:\\Pics\\pic.BMP", main_window::testing::Bmp(7, 7));
    Click(dialog().Command1);
    ExpectShown(desktop.messages.shown,
                {FailedBox("Pic.bmp: the file has been deleted or renamed since it was listed.")});
    EXPECT_TRUE(FilesIn("D:\\Backup").isEmpty());
    EXPECT_EQ(dialog().Caption(), "Select the Destination Folder");
}

TEST_F(Copying, ADriveRootIsJoinedWithoutADoubledSeparator) {
    Open();
    PickDrive(dialog().Drive1, "d:");
    ASSERT_EQ(dialog().Dir1.Path(), "D:\\");
    Preview("a.bmp");
    Click(dialog().Command1);
    ASSERT_EQ(dialog().copies.size(), 1u);
    EXPECT_EQ(dialog().copies[0].destination, desktop.host("d") + "/a.bmp");
    EXPECT_EQ(Bytes("D:\\a.bmp"), Bytes("C:\\Pics\\a.bmp"));
    EXPECT_EQ(CopyPath(), "D:\\");
}

TEST_F(Copying, TheCaptionReadsCopyingOnlyWhileACopyRuns) {
    Open();
    Preview("a.bmp");
    desktop.messages.WhileNextIsOpen([&] { EXPECT_EQ(dialog().Caption(), "Select the Destination Folder"); });
    Click(dialog().Command1);  // onto its own source: fails
    PickDrive(dialog().Drive1, "d:");
    OpenFolder(dialog().Dir1, "D:\\Backup");
    desktop.messages.WhileNextIsOpen([&] { EXPECT_EQ(dialog().Caption(), "Select the Destination Folder"); });
    Click(dialog().Command1);
    ExpectShown(desktop.messages.shown,
                {FailedBox("a.bmp: the folder is the one it is in, and a file cannot replace itself."), kCompleted});
    ASSERT_EQ(dialog().copies.size(), 1u);
    EXPECT_EQ(dialog().copies[0].captionDuring, "Copying...");
    EXPECT_EQ(dialog().Caption(), "Select the Destination Folder");
    EXPECT_EQ(dialog().Label3.Caption(), "Select the Destination Folder");
}

TEST_F(Copying, CancelRemembersTheFolderAndTheCloseBoxDoesNot) {
    Open();
    PickDrive(dialog().Drive1, "d:");
    OpenFolder(dialog().Dir1, "D:\\Backup");
    Click(dialog().Command2);
    EXPECT_FALSE(dialogs.Loaded());
    EXPECT_EQ(CopyPath(), "D:\\Backup");
    QCoreApplication::processEvents();

    Open();
    EXPECT_EQ(dialog().Dir1.Path(), "D:\\Backup");
    EXPECT_EQ(dialog().Label1.Caption(), "D:\\Backup");
    // Moves the dialog off D:\Backup, so that a close box that stored the folder would change the
    // setting checked below.
    PickDrive(dialog().Drive1, "c:");
    dialog().widget()->close();
    EXPECT_FALSE(dialogs.Loaded());
    EXPECT_EQ(CopyPath(), "D:\\Backup");
    EXPECT_TRUE(desktop.messages.shown.empty());
}

TEST_F(Copying, ADriveThatIsNotReadyFallsBackToC) {
    SetSetting("CopyPath", "D:\\Backup");
    Open();
    // Dir1 cannot open a:, so Drive1_Change reports it and falls back to c:. That moves Dir1 to
    // C:\Pics, and Dir1_Change brings the file list and label along.
    PickDrive(dialog().Drive1, "a:");
    ExpectShown(desktop.messages.shown, {{"Device is not accessible or ready", 16, "Quorvane Viewer"}});
    EXPECT_EQ(dialog().Drive1.Drive(), "c:");
    EXPECT_EQ(dialog().Dir1.Path(), "C:\\Pics") << "C:'s current folder";
    EXPECT_EQ(dialog().File1.Path(), "C:\\Pics");
    EXPECT_EQ(dialog().Label1.Caption(), "C:\\Pics");
}

TEST_F(Copying, WhenCFailsTooTheListsStayOnTheFolderShown) {
    SetSetting("CopyPath", "D:\\Backup");
    Open();
    // With the host folder behind C: gone, the fallback drive cannot be opened either.
    ASSERT_TRUE(QDir(desktop.host("c")).removeRecursively());
    PickDrive(dialog().Drive1, "a:");
    const Shown notReady{"Device is not accessible or ready", 16, "Quorvane Viewer"};
    // One box is for a: and the other for c:. The drive list then returns to d:, where Dir1 still
    // is, and the early return in Drive1_Change ends the exchange there.
    ExpectShown(desktop.messages.shown, {notReady, notReady});
    EXPECT_EQ(dialog().Drive1.Drive(), "d:");
    EXPECT_EQ(dialog().Dir1.Path(), "D:\\Backup");
    EXPECT_EQ(dialog().Label1.Caption(), "D:\\Backup");
}

// A tiny file system of its own, so that a copy runs out of space.
class FullDisk : public Copying {
protected:
    // A skip here keeps the test body from running, but TearDown still runs. mountPoint_ is
    // therefore empty unless the mount succeeded, so that only a real mount is undone.
    void SetUp() override {
        Copying::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
        mountPoint_ = desktop.mkdir("D:\\Full");
        if (mount("tmpfs", mountPoint_.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0) {
            mountPoint_.clear();
            GTEST_SKIP() << "cannot mount a tmpfs here";
        }
    }
    void TearDown() override {
        Copying::TearDown();
        // The dialog has been unloaded by now. MNT_DETACH takes the mount out of the tree at once,
        // even if something in it is still in use.
        if (!mountPoint_.isEmpty()) umount2(mountPoint_.toLocal8Bit().constData(), MNT_DETACH);
    }
    QString mountPoint_;
};

TEST_F(FullDisk, AFullDestinationFailsAndKeepsTheOldFileWhole) {
    desktop.write("C:\\Pics\\big.bmp", main_window::testing::Bmp(4, 4, 200 * 1024));
    desktop.write("D:\\Full\\big.bmp", "the old copy");
    SetSetting("CopyPath", "D:\\Full");
    Open();
    Preview("big.bmp");
    desktop.messages.AnswerNext("&Replace");
    Click(dialog().Command1);
    ExpectShown(desktop.messages.shown, {FailedBox("big.bmp: the disk is full.")});
    EXPECT_EQ(Bytes("D:\\Full\\big.bmp"), "the old copy");
    EXPECT_EQ(FilesIn("D:\\Full"), QStringList{"big.bmp"}) << "no partial file";
    EXPECT_EQ(dialog().Caption(), "Select the Destination Folder");
    EXPECT_EQ(CopyPath(), "D:\\Full");
}

}  // namespace
}  // namespace copy
