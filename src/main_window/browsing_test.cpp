#include "main_window/form1.h"

#include "main_window/form1_test_support.h"
#include "platform/ui/testing/user_input.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>

namespace main_window {
namespace {

using platform::testing::ClickFileEntry;
using platform::testing::OpenFolder;
using platform::testing::PickDrive;
using platform::testing::PickEntry;

const QStringList kToday = {"a.bmp", "B.JPG", "c.gif", "d.ico", "e.cur", "f.rle", "g.dib", "h.wmf", "i.emf"};
const QStringList kModern = {"j.png",  "K.JPEG", "l.jpe",  "m.jfif", "n.webp", "o.tif",
                             "p.tiff", "q.HEIC", "r.heif", "r.hif",  "s.avif", "t.jxl"};

QStringList Entries(const platform::FileListBox& list) {
    QStringList names;
    for (int i = 0; i < list.ListCount(); ++i) names << list.List(i);
    return names;
}

class Browsing : public testing::MainWindowTest {
protected:
    void SetUp() override {
        for (const char* name :
             {"a.bmp",  "B.JPG",  "c.gif",  "d.ico",  "e.cur",  "f.rle",     "g.dib",       "h.wmf",
              "i.emf",  "j.png",  "K.JPEG", "l.jpe",  "m.jfif", "n.webp",    "o.tif",       "p.tiff",
              "q.HEIC", "r.heif", "r.hif",  "s.avif", "t.jxl",  "notes.txt", ".hidden.bmp", "u.tga"}) {
            desktop.write(QString("C:\\Pics\\") + name, testing::Bmp(4, 4));
        }
        desktop.mkdir("C:\\Pics\\Holiday");
        desktop.write("C:\\Pics\\Holiday\\beach.jpg", testing::Bmp(4, 4));
        desktop.mkdir("D:\\Scans");
        desktop.write("D:\\Scans\\page.bmp", testing::Bmp(4, 4));
        desktop.drives.setCurrentFolder("C:\\Pics");
        Start();
    }
    void ExpectClean() {
        EXPECT_EQ(form->Image1.Picture(), nullptr);
        EXPECT_EQ(form->Label4.Caption(), "");
        EXPECT_EQ(form->Label5.Caption(), "");
        EXPECT_EQ(form->Label6.Caption(), "");
        EXPECT_EQ(form->Caption(), "Quorvane Preview by Dervin");
    }
    void ExpectListsOn(const QString& folder) {
        EXPECT_EQ(form->Dir1.Path(), folder);
        EXPECT_EQ(form->File1.Path(), folder);
        EXPECT_EQ(form->File2.Path(), folder);
        EXPECT_EQ(desktop.drives.currentDirectory(), folder) << "the process stays on the folder shown";
    }
};

TEST_F(Browsing, StartsOnTheCurrentFolderWithEveryReadableKind) {
    EXPECT_EQ(form->Combo1.Text(), "ALL Readable Format");
    ExpectListsOn("C:\\Pics");
    EXPECT_EQ(form->File1.Pattern(), kFullPattern);
    EXPECT_EQ(form->File2.Pattern(), kFullPattern);
    const QStringList all = kToday + kModern;
    EXPECT_EQ(Entries(form->File1), all);
    EXPECT_EQ(Entries(form->File2), all);
    EXPECT_TRUE(desktop.messages.shown.empty());
}

TEST_F(Browsing, TheFilterKeepsItsTenEntriesAndAddsTodaysKindsLast) {
    const auto* box = qobject_cast<const QComboBox*>(form->Combo1.widget());
    ASSERT_NE(box, nullptr);
    QStringList entries;
    for (int i = 0; i < box->count(); ++i) entries << box->itemText(i);
    EXPECT_EQ(entries, QStringList({"ALL Readable Format", "*.bmp;*.gif;*.jpg;*.ico;*.cur", "*.Rle;*.Dib;*.Wmf;*.Emf",
                                    "*.bmp;*.gif;*.jpg", "*.ico;*.cur", "*.bmp", "*.jpg", "*.gif", "*.ico", "*.cur",
                                    "*.png;*.jpeg;*.jpe;*.jfif;*.webp;*.tif;*.tiff;*.heic;*.heif;*.hif;*.avif;*.jxl"}));
    EXPECT_EQ(kFullPattern, entries.value(1) + ";" + entries.value(2) + ";" + entries.value(10));
}

TEST_F(Browsing, EachFilterEntryListsItsKindsInBothLists) {
    const struct {
        const char* entry;
        QStringList listed;
    } cases[] = {
        {"*.ico;*.cur", {"d.ico", "e.cur"}},
        {"*.bmp;*.gif;*.jpg;*.ico;*.cur", {"a.bmp", "B.JPG", "c.gif", "d.ico", "e.cur"}},
        {"*.Rle;*.Dib;*.Wmf;*.Emf", {"f.rle", "g.dib", "h.wmf", "i.emf"}},
        {"*.bmp;*.gif;*.jpg", {"a.bmp", "B.JPG", "c.gif"}},
        {"*.bmp", {"a.bmp"}},
        {"*.jpg", {"B.JPG"}},
        {"*.gif", {"c.gif"}},
        {"*.ico", {"d.ico"}},
        {"*.cur", {"e.cur"}},
        {"*.png;*.jpeg;*.jpe;*.jfif;*.webp;*.tif;*.tiff;*.heic;*.heif;*.hif;*.avif;*.jxl", kModern},
        {"ALL Readable Format", kToday + kModern},
    };
    for (const auto& c : cases) {
        PickEntry(form->Combo1, c.entry);
        EXPECT_EQ(Entries(form->File1), c.listed) << c.entry;
        EXPECT_EQ(Entries(form->File2), c.listed) << c.entry;
        EXPECT_EQ(form->File1.Pattern(), form->File2.Pattern());
    }
    EXPECT_EQ(form->File1.Pattern(), kFullPattern);
}

TEST_F(Browsing, OpeningAFolderEmptiesThePreviewAndKeepsTheFilter) {
    PickEntry(form->Combo1, "*.jpg");
    ClickFileEntry(form->File1, "B.JPG");
    // Without a preview to begin with, the clean state expected below would prove nothing.
    ASSERT_NE(form->Label4.Caption(), "");
    OpenFolder(form->Dir1, "C:\\Pics\\Holiday");
    ExpectListsOn("C:\\Pics\\Holiday");
    ExpectClean();
    EXPECT_EQ(form->Combo1.Text(), "*.jpg");
    EXPECT_EQ(Entries(form->File1), QStringList{"beach.jpg"});
}

TEST_F(Browsing, AFolderWithoutMatchesListsNothing) {
    PickEntry(form->Combo1, "*.gif");
    OpenFolder(form->Dir1, "C:\\Pics\\Holiday");
    EXPECT_EQ(form->File1.ListCount(), 0);
    EXPECT_EQ(form->File2.ListCount(), 0);
    ExpectClean();
}

TEST_F(Browsing, PickingADriveFollowsItsCurrentFolder) {
    // A drive picked by its letter alone opens on that drive's current folder, so this is where
    // the lists must land.
    desktop.drives.setCurrentFolder("D:\\Scans");
    PickDrive(form->Drive1, "d:");
    ExpectListsOn("D:\\Scans");
    EXPECT_EQ(desktop.drives.currentDrive(), "d:");
    EXPECT_EQ(Entries(form->File1), QStringList{"page.bmp"});
}

TEST_F(Browsing, ADriveThatIsNotReadyFallsBackToC) {
    PickDrive(form->Drive1, "d:");
    // Being on D: first makes the fallback to C: a visible move.
    ASSERT_EQ(form->Dir1.Path(), "D:\\");
    PickDrive(form->Drive1, "a:");
    ASSERT_EQ(desktop.messages.shown.size(), 1u);
    EXPECT_EQ(desktop.messages.shown[0].text, "Device is not accessible or ready");
    EXPECT_EQ(desktop.messages.shown[0].style, 16);
    EXPECT_EQ(desktop.messages.shown[0].title, "Quorvane Preview");
    // The fallback sets C:, which brings the folder list to C:\Pics, the current folder there. It
    // then sets the drive list from that path, which gives c: again.
    EXPECT_EQ(form->Drive1.Drive(), "c:");
    ExpectListsOn("C:\\Pics");
    ExpectClean();
}

TEST_F(Browsing, WhileTheMessageWaitsNothingHasMoved) {
    OpenFolder(form->Dir1, "C:\\Pics\\Holiday");
    // The check runs while the message is open. Setting the folder list to a: failed before it
    // moved, and the fallback starts only after the message is answered. The count below confirms
    // that a message came, and with it this check.
    desktop.messages.WhileNextIsOpen([&] { EXPECT_EQ(form->Dir1.Path(), "C:\\Pics\\Holiday"); });
    PickDrive(form->Drive1, "a:");
    EXPECT_EQ(desktop.messages.shown.size(), 1u);
}

TEST_F(Browsing, WhenCFailsTooTheListStaysOnTheFolderShownAndStops) {
    PickDrive(form->Drive1, "d:");
    // With its host folder gone, C: fails just as a: does.
    ASSERT_TRUE(QDir(desktop.host("c")).removeRecursively());
    PickDrive(form->Drive1, "a:");
    // The first message is for a:. The fallback to C: fails inside the first handler, which gives
    // the second message and no further fallback. The last step then sets the drive list from the
    // folder still shown, D:\.
    EXPECT_EQ(desktop.messages.texts(),
              QStringList({"Device is not accessible or ready", "Device is not accessible or ready"}));
    EXPECT_EQ(form->Drive1.Drive(), "d:");
    EXPECT_EQ(form->Dir1.Path(), "D:\\");
}

TEST_F(Browsing, AVanishedFolderStillResetsTheView) {
    ClickFileEntry(form->File1, "a.bmp");
    ASSERT_NE(form->Label4.Caption(), "");
    ASSERT_TRUE(QDir(desktop.host("c") + "/Pics").removeRecursively());
    // Deleting the folder raises no event in the form, so the handler is called directly.
    form->Dir1_Change();
    // Refreshing a list fails without clearing it, and the later steps still run, so the preview
    // and labels are reset all the same.
    EXPECT_EQ(form->File1.ListCount(), (kToday + kModern).size()) << "the lists keep their old entries";
    ExpectClean();
    EXPECT_TRUE(desktop.messages.shown.empty());
}

TEST_F(Browsing, PickingAFilterInAVanishedFolderKeepsBothListsAlike) {
    ASSERT_TRUE(QDir(desktop.host("c") + "/Pics").removeRecursively());
    // The two patterns are set in separate steps, so a failure to read the folder for File1 does
    // not keep File2 from getting the new pattern.
    PickEntry(form->Combo1, "*.bmp");
    EXPECT_EQ(form->File1.Pattern(), "*.bmp");
    EXPECT_EQ(form->File2.Pattern(), "*.bmp");
    ExpectClean();
}

TEST(BrowsingStartup, AStartFolderThatVanishedIsReportedOnce) {
    platform::testing::FakeDesktop desktop;
    desktop.mkdir("C:\\Gone");
    desktop.drives.setCurrentFolder("C:\\Gone");
    // The folder is made current while it still exists and removed afterwards, so the form loads
    // on a path that cannot be read.
    ASSERT_TRUE(QDir(desktop.host("c") + "/Gone").removeRecursively());
    Form1 form(desktop.services);
    form.finishDesign();
    form.Form_Load();
    // The error surfaces in Combo1_Change, which reports it once. Its recovery meets the same
    // unreadable folder, but those steps run under ResumeNext and stay silent.
    ASSERT_EQ(desktop.messages.shown.size(), 1u);
    EXPECT_EQ(desktop.messages.shown[0].text, "This action is not allowed in this application!");
    EXPECT_EQ(desktop.messages.shown[0].style, 16);
    EXPECT_EQ(desktop.messages.shown[0].title, "Quorvane Preview -Error");
    EXPECT_EQ(form.Combo1.Text(), "ALL Readable Format");
    EXPECT_EQ(form.File1.Pattern(), kFullPattern);
    EXPECT_EQ(form.File2.Pattern(), kFullPattern);
    EXPECT_EQ(form.Caption(), "Quorvane Preview by Dervin");
}

TEST_F(Browsing, PropertyChangesRaiseTheirEventsNested) {
    // Setting the folder runs the refresh before the statement returns.
    form->Dir1.setPath("C:\\Pics\\Holiday");
    EXPECT_EQ(form->File1.Path(), "C:\\Pics\\Holiday");
    // Setting the filter's text runs its click even when the text was already chosen.
    form->File1.setPattern("*.none");
    form->Combo1.setText("ALL Readable Format");
    // The pattern was spoiled just before, so finding the full one shows that the click handler
    // ran.
    EXPECT_EQ(form->File1.Pattern(), kFullPattern);
    // Setting the drive runs its change, which moves the folder list.
    form->Drive1.setDrive("D:\\anything");
    // Only the drive letter counts. The folder list goes to the current folder of D:, which is its
    // root here.
    EXPECT_EQ(form->Dir1.Path(), "D:\\");
}

}  // namespace
}  // namespace main_window
