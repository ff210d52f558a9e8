/*
 * Checks the look of the copy dialog and how the toolbar button opens it. Most tests open the
 * dialog through the shared fixture and compare sizes, colours and captions with the design, some
 * by reading pixels from a grabbed image. The last test builds a CopyCommand on the main window
 * instead, since only that connects the button, and follows two clicks to one dialog. Control
 * positions are in twips, window sizes and image positions in pixels, at 15 twips to the pixel.
 */
#include "copy/copy_command.h"
#include "copy/copy_test_support.h"
#include "platform/core/error.h"
#include "platform/ui/testing/user_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QTextDocument>
#include <QWidget>

namespace copy {
namespace {

using testing::CopyDialogTest;

TEST_F(CopyDialogTest, WindowIsAFixedDialogOfTheDesignedSize) {
    Open();
    QWidget* window = dialog().widget();
    EXPECT_EQ(dialog().Caption(), "Select the Destination Folder");
    EXPECT_EQ(window->size(), QSize(233, 313));
    // Equal limits leave the user no size to drag the window to.
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed single border";
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(window->parentWidget(), nullptr) << "no owner";
}

TEST_F(CopyDialogTest, ControlsLieWhereTheDesignPutsThem) {
    Open();
    Form7& f = dialog();
    const struct {
        platform::Control& control;
        float left, top, width, height;
        int tabIndex;
        bool visible;
    } cases[] = {
        {f.Frame1, 0, 0, 3495, 4695, 0, true},        {f.Picture1, 240, 600, 300, 300, 7, true},
        {f.Drive1, 360, 1080, 2655, 315, 5, true},    {f.Dir1, 360, 1440, 2655, 2565, 4, true},
        {f.Command1, 1080, 4200, 1095, 375, 3, true}, {f.Command2, 2280, 4200, 975, 375, 2, true},
        {f.File1, 1320, 1800, 1455, 1065, 1, false},  {f.Label3, 3120, 1800, 255, 255, 8, false},
        {f.Label1, 720, 480, 2565, 555, 6, true},
    };
    for (const auto& c : cases) {
        const QString name = c.control.Name();
        EXPECT_EQ(c.control.Left(), c.left) << name.toStdString();
        EXPECT_EQ(c.control.Top(), c.top) << name.toStdString();
        EXPECT_EQ(c.control.Width(), c.width) << name.toStdString();
        EXPECT_EQ(c.control.Height(), c.height) << name.toStdString();
        EXPECT_EQ(c.control.TabIndex(), c.tabIndex) << name.toStdString();
        EXPECT_EQ(c.control.widget()->isVisible(), c.visible) << name.toStdString();
        // Frame1 sits directly on the form and the other controls sit inside Frame1. The cast
        // gives both branches of the conditional a common pointer type.
        const platform::Container* expectedParent =
            &c.control == &f.Frame1 ? static_cast<platform::Container*>(&f) : &f.Frame1;
        EXPECT_EQ(c.control.parentContainer(), expectedParent) << name.toStdString();
    }
    EXPECT_NE(f.Picture1.Picture(), nullptr);
}

TEST_F(CopyDialogTest, CaptionsAndColoursAreAsDesigned) {
    Open();
    Form7& f = dialog();
    EXPECT_EQ(static_cast<QGroupBox*>(f.Frame1.widget())->title(), "To");
    EXPECT_EQ(f.Command1.Caption(), "&OK");
    EXPECT_EQ(f.Command2.Caption(), "&Cancel");
    // The design text is still there because only a copy writes the window's caption into Label3.
    EXPECT_EQ(f.Label3.Caption(), "Label3");
    const QColor grey(224, 224, 224);
    // The two lists take their background from different palette roles, Button for the drive list
    // and Base for the folder list, so the same grey is looked up in two places.
    EXPECT_EQ(f.Drive1.widget()->palette().color(QPalette::Button), grey);
    EXPECT_EQ(f.Dir1.widget()->palette().color(QPalette::Base), grey);
    EXPECT_EQ(f.Label1.widget()->palette().color(QPalette::WindowText), QColor(0, 0, 192));
    for (QPushButton* button :
         {static_cast<QPushButton*>(f.Command1.widget()), static_cast<QPushButton*>(f.Command2.widget())}) {
        EXPECT_FALSE(button->isDefault()) << "neither button is the default";
        EXPECT_FALSE(button->autoDefault());
    }
}

// The two lines make one etched separator across the window above the buttons.
TEST_F(CopyDialogTest, TheTwoLinesDrawAGreyAndWhiteSeparator) {
    Open();
    EXPECT_EQ(dialog().Line1(0).Name(), "Line1(0)");
    EXPECT_EQ(dialog().Line1(2).Name(), "Line1(2)");
    EXPECT_THROW(dialog().Line1(1), platform::Error);

    const QImage shot = dialog().widget()->grab().toImage();
    shot.save(QStringLiteral(QP_TEST_OUTPUT_DIR "/copy_dialog.png"));
    // The lines lie at 4080 twips, which is pixel row 272.
    const int row = 4080 / 15;
    // Near the left, the middle and the right of the 233 pixel wide window, to show that the line
    // runs across it.
    for (int x : {20, 116, 220}) {
        EXPECT_EQ(shot.pixelColor(x, row), QColor(128, 128, 128)) << x;
        // The white line is two wide and the grey one covers one row of it. Either neighbour may
        // hold the white that remains, depending on how the wider line is placed around its
        // centre.
        EXPECT_TRUE(shot.pixelColor(x, row - 1) == Qt::white || shot.pixelColor(x, row + 1) == Qt::white) << x;
    }
}

// The first column, from the left, where the rows hold a pixel darker than the background.
int FirstInkColumn(const QImage& image, int rows) {
    // Goes column by column, so the first hit is the leftmost one whatever its row. The result is
    // -1 when nothing is dark enough, which also fails the caller's check for at least 4.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < rows; ++y) {
            if (image.pixelColor(x, y).lightness() < 100) return x;
        }
    }
    return -1;
}

TEST_F(CopyDialogTest, TheCaptionAndTheDriveListDrawAsDesigned) {
    Open();
    const QImage frame = dialog().Frame1.widget()->grab().toImage();
    // Only the top 14 rows are searched, to keep to the strip with the caption.
    EXPECT_GE(FirstInkColumn(frame, 14), 4) << "the caption \"To\" stands clear of the window's edge";

    const QImage drive = dialog().Drive1.widget()->grab().toImage();
    // A list of 177 by 21 pixels gives the point 106, 10.
    const QPoint field(drive.width() * 3 / 5, drive.height() / 2);  // right of "c:", left of the arrow
    EXPECT_EQ(drive.pixelColor(field), QColor(224, 224, 224));
}

TEST_F(CopyDialogTest, LongPathsShowWholeOrElidedInTheirMiddle) {
    Open();
    platform::Label& label = dialog().Label1;
    const QString twoLines = "C:\\Pictures\\Holidays\\Summer";
    label.setCaption(twoLines);
    EXPECT_EQ(label.ShownText(), twoLines);
    EXPECT_TRUE(label.widget()->toolTip().isEmpty());

    // The 120 letters make the path too long for the label, and the "<b>" shows whether a folder
    // name is wrongly taken for markup.
    const QString endless = "C:\\" + QString(120, 'x') + "\\Last<b>folder";
    label.setCaption(endless);
    const QString shown = label.ShownText();
    EXPECT_TRUE(shown.startsWith("C:\\xx")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("\\Last<b>folder")) << shown.toStdString();
    // 0x2026 is the ellipsis that replaces the middle of the path.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    // The tooltip is read back as HTML: an unescaped "<b>" would vanish from the plain text and
    // the comparison would fail.
    QTextDocument toolTip;
    toolTip.setHtml(label.widget()->toolTip());
    EXPECT_EQ(toolTip.toPlainText(), endless) << "the whole path, as written";
    EXPECT_EQ(label.Caption(), endless);
}

TEST_F(CopyDialogTest, TheToolbarButtonOpensOneDialogAndOnlyBringsItForward) {
    SetSetting("Toolbar", "1");
    Start();
    // Declared after Start because it needs the main window, and destroyed at the end of the test
    // while that window still exists, as its destructor clears the click handler.
    CopyCommand command(*form);
    platform::testing::Click(form->Image12);
    ASSERT_TRUE(command.form7().Loaded());
    Form7* first = command.form7().get();
    EXPECT_TRUE(first->widget()->isVisible());
    EXPECT_TRUE(form->widget()->isEnabled()) << "modeless: the main window stays usable";

    // Moved but not saved: a second click must not load the folder from the setting again.
    SetSetting("CopyPath", "C:\\Pics");
    first->Dir1.setPath("D:\\Backup");
    platform::testing::Click(form->Image12);
    EXPECT_EQ(command.form7().get(), first);
    EXPECT_EQ(first->Dir1.Path(), "D:\\Backup");
    int dialogsShown = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        dialogsShown += window->objectName() == "Form7" && window->isVisible();
    EXPECT_EQ(dialogsShown, 1);
    // The fixture's TearDown unloads only its own dialog, so this one is unloaded here.
    command.form7().Unload();
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace copy
