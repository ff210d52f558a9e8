/*
 * Drives the About dialog through the main window: the fixture attaches an AboutCommand to the
 * main form, and the tests open the dialog by clicking Image6. Two shared checkers compare the
 * window and its controls with literal design values, both on first opening and after a close and
 * reopen. Other tests cover the focus, the drawn separator, the requests recorded by the desktop's
 * shell and the single instance. Designed positions are in twips, 15 to a pixel, and relative to
 * the containing control.
 */
#include "about/about_command.h"

#include "main_window/form1_test_support.h"
#include "platform/core/error.h"
#include "platform/files/test_printing.h"
#include "platform/ui/testing/user_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>

#include <memory>

namespace about {
namespace {

using platform::testing::Click;

class AboutDialog : public main_window::testing::MainWindowTest {
protected:
    // The command is built last because its constructor takes the form and writes its click
    // handler into it.
    void SetUp() override {
        SetSetting("Toolbar", "1");
        Start();
        command = std::make_unique<AboutCommand>(*form);
    }
    // Unloads the dialog and then runs pending events while the command and the form still exist.
    void TearDown() override {
        command->form3().Unload();
        QCoreApplication::processEvents();
    }
    Form3& Open() {
        Click(form->Image6);
        EXPECT_TRUE(command->form3().Loaded());
        return *command->form3().get();
    }
    // As a member of the derived fixture it is destroyed before the base fixture's members, so its
    // destructor can still clear the handler on the form.
    std::unique_ptr<AboutCommand> command;
};

void ExpectWindowAsDesigned(Form3& f) {
    QWidget* window = f.widget();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(f.Caption(), "About...");
    EXPECT_EQ(window->size(), QSize(353, 273));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->windowType(), Qt::Dialog) << "not in the taskbar";
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(window->parentWidget(), nullptr) << "no owner";
}

// Checks each control's container, its place in twips and the resulting pixel geometry, then the
// texts, colours, fonts and pictures. The expected numbers are written out here instead of being
// read from Form3, so a change to the design has to be made in both places.
void ExpectControlsAsDesigned(Form3& f) {
    const struct {
        platform::Control& control;
        platform::Container& in;
        float left, top, width, height;
    } fixed[] = {
        {f.Frame1(0), f, 0, 0, 5295, 4095},
        {f.Frame1(1), f.Frame1(0), 1560, 1440, 3375, 1575},
        {f.Command2, f.Frame1(1), 2400, 360, 855, 855},
        {f.Label5, f.Frame1(1), 120, 240, 1995, 555},
        {f.Label6, f.Frame1(1), 120, 960, 2175, 495},
        {f.Label4, f.Frame1(0), 1560, 1200, 3135, 255},
        {f.Image1, f.Frame1(0), 240, 240, 1260, 2745},
    };
    for (const auto& c : fixed) {
        const std::string name = c.control.Name().toStdString();
        EXPECT_EQ(c.control.parentContainer(), &c.in) << name;
        EXPECT_EQ(QRectF(c.control.Left(), c.control.Top(), c.control.Width(), c.control.Height()),
                  QRectF(c.left, c.top, c.width, c.height))
            << name;
        // For example, Command2 at 2400, 360 with size 855 by 855 must give a widget at 160, 24
        // that is 57 pixels square.
        const QRect pixels(qRound(c.left / 15), qRound(c.top / 15), qRound(c.width / 15), qRound(c.height / 15));
        EXPECT_EQ(c.control.widget()->geometry(), pixels) << name;
    }
    // Sized to their text, from their designed corner.
    for (platform::Label* label : {&f.Label1, &f.Label2}) {
        EXPECT_EQ(label->parentContainer(), &f.Frame1(0));
        // The installed font decides these sizes, so the expected ones are measured from the
        // widget's own font and scaled to twips. Only the top left corner can be compared with
        // fixed numbers.
        const QFontMetrics metrics(label->widget()->font());
        EXPECT_EQ(label->Width(), 15 * metrics.horizontalAdvance(label->Caption())) << label->Name().toStdString();
        EXPECT_EQ(label->Height(), 15 * metrics.height()) << label->Name().toStdString();
    }
    EXPECT_EQ(QPointF(f.Label1.Left(), f.Label1.Top()), QPointF(1560, 240));
    EXPECT_EQ(QPointF(f.Label2.Left(), f.Label2.Top()), QPointF(120, 3720));
    // The label starts at 1560, so its text may take up to 3735 twips, or 249 pixels.
    EXPECT_LE(f.Label1.Left() + f.Label1.Width(), 5295) << "the title fits the dialog";
    EXPECT_LE(f.Label2.Width(), 4560) << "the credit line fits its width";
    EXPECT_FALSE(f.Label2.Caption().isEmpty());
    EXPECT_FALSE(f.Label2.Caption().contains('\n'));

    EXPECT_EQ(f.Label1.Caption(), "Quorvane Preview 1.0");
    EXPECT_EQ(f.Label4.Caption(), "Preview images in an efficient mode!!");
    EXPECT_EQ(f.Label5.Caption(), "Click the button beside to browse my homepage for the Latest QRV information");
    EXPECT_EQ(f.Label6.Caption(), "No Technical Support is provided in this software. ");
    EXPECT_EQ(f.Command2.Caption(), "");

    const QPalette title = f.Label1.widget()->palette();
    EXPECT_EQ(title.color(QPalette::Window), QColor(224, 224, 224));
    EXPECT_EQ(title.color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(f.Label1.widget()->autoFillBackground());
    EXPECT_EQ(f.Label2.widget()->palette().color(QPalette::WindowText), QColor(0, 0, 192));
    const QFontInfo titleFont(f.Label1.widget()->font());
    EXPECT_EQ(titleFont.pointSize(), 12);
    EXPECT_EQ(titleFont.weight(), QFont::Bold);
    EXPECT_EQ(QFontInfo(f.Label4.widget()->font()).weight(), QFont::Normal) << "the others keep the dialog's font";

    ASSERT_NE(f.Image1.Picture(), nullptr);
    // The picture is 123 by 190 pixels while its box is 84 by 183, so it needs Stretch to be shown
    // whole.
    EXPECT_EQ(f.Image1.Picture()->naturalTwips(), QSizeF(123 * 15, 190 * 15));
    EXPECT_TRUE(f.Image1.Stretch());
    EXPECT_EQ(f.Image1.BorderStyle(), 1);
    const auto* button = static_cast<QPushButton*>(f.Command2.widget());
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->iconSize(), QSize(40, 35));

    EXPECT_EQ(f.Line1(0).Name(), "Line1(0)");
    EXPECT_EQ(f.Line1(2).Name(), "Line1(2)");
    // Line1 has a gap at 1 and Frame1 ends at 1, so both lookups must throw.
    EXPECT_THROW(f.Line1(1), platform::Error);
    EXPECT_THROW(f.Frame1(2), platform::Error);
}

TEST_F(AboutDialog, OpensAsDesigned) {
    Form3& f = Open();
    ExpectWindowAsDesigned(f);
    ExpectControlsAsDesigned(f);
}

TEST_F(AboutDialog, OnlyThePictureButtonTakesTheFocus) {
    Form3& f = Open();
    QList<QWidget*> focusable;
    // The search covers nested children too, so controls inside the frames are found; hidden ones
    // are skipped because they cannot take the focus.
    for (QWidget* child : f.widget()->findChildren<QWidget*>()) {
        if (child->focusPolicy() != Qt::NoFocus && child->isVisible()) focusable << child;
    }
    EXPECT_EQ(focusable, QList<QWidget*>{f.Command2.widget()});
}

// The two lines make one etched separator across the dialog above the credit line.
TEST_F(AboutDialog, TheLinesDrawAGreyAndWhiteSeparator) {
    Form3& f = Open();
    const QImage shot = f.widget()->grab().toImage();
    ASSERT_TRUE(shot.save(QStringLiteral(QP_TEST_OUTPUT_DIR "/about_dialog.png")));
    // The lines lie at 3600 twips, which is pixel row 240; the columns sample the left, the middle
    // and the right of the 353 pixel width.
    const int row = 3600 / 15;
    for (int x : {30, 176, 340}) {
        EXPECT_EQ(shot.pixelColor(x, row), QColor(128, 128, 128)) << x;
        // The white line is two wide at the same height as the grey one, so it may show above or
        // below the grey row; either is accepted.
        EXPECT_TRUE(shot.pixelColor(x, row - 1) == Qt::white || shot.pixelColor(x, row + 1) == Qt::white) << x;
    }
}

TEST_F(AboutDialog, EachClickOnThePictureButtonAsksTheShellForTheHomePage) {
    Form3& f = Open();
    Click(f.Command2);
    Click(f.Command2);
    ASSERT_EQ(desktop.shell.requests.size(), 2u);
    for (const auto& request : desktop.shell.requests) {
        EXPECT_EQ(request.owner, f.hWnd());
        EXPECT_EQ(request.operation, std::nullopt);
        EXPECT_EQ(request.file, QStringLiteral(QP_HOMEPAGE_URL));
        EXPECT_EQ(request.parameters, std::nullopt);
        EXPECT_EQ(request.directory, "c:\\");
        EXPECT_EQ(request.showCommand, 1);
    }
    EXPECT_TRUE(QStringLiteral(QP_HOMEPAGE_URL).startsWith("http"));
    EXPECT_TRUE(command->form3().Loaded());
    ExpectWindowAsDesigned(f);
    EXPECT_TRUE(desktop.messages.shown.empty());
}

TEST_F(AboutDialog, TheToolbarButtonOpensOneDialogAndOnlyBringsItForward) {
    Form3& first = Open();
    // Comparing addresses shows that the second click returned the same object, not an equal copy.
    EXPECT_EQ(&Open(), &first);
    int shown = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        shown += window->objectName() == "Form3" && window->isVisible();
    EXPECT_EQ(shown, 1);
}

TEST_F(AboutDialog, ReopeningShowsItAsDesignedAgain) {
    Form3& first = Open();
    // These changes would survive if closing merely hid the form, so the checks below prove that a
    // new one was built.
    first.Label4.setCaption("changed");
    first.Command2.Move(0, 0);
    first.widget()->close();
    EXPECT_FALSE(command->form3().Loaded());
    QCoreApplication::processEvents();

    Form3& again = Open();
    ExpectWindowAsDesigned(again);
    ExpectControlsAsDesigned(again);
}

}  // namespace
}  // namespace about
