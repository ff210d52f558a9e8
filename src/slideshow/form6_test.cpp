/*
 * Drives the speed dialog through the main form as a user would, on a simulated desktop whose
 * messages, registry and time the tests control. Cases open it with a click on Image10, press its
 * buttons, and then compare the timer, Label11, the stored setting and the message shown. The
 * later ones advance the clock to see how a new interval acts on a show in each state and after a
 * restart. Unloading is completed by the event loop, so cases process events before they rely on
 * the dialog being gone.
 */
#include "slideshow/form6.h"

#include "main_window/form1.h"
#include "settings/registry2.h"
#include "slideshow/slideshow_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QWidget>

#include <array>

namespace slideshow {
namespace {

class SpeedDialog : public testing::ShowTest {
protected:
    // The reference is good until the dialog is unloaded and events are processed; after that a
    // case has to call Open again.
    Form6& Open() {
        platform::testing::Click(form->Image10);
        Form6* dialog = show->speedDialog().get();
        if (dialog == nullptr) ADD_FAILURE() << "no dialog";
        return *dialog;
    }
    // Listed from fastest to slowest, so index 0 stands for 300 ms and 4 for 5500 ms; the expected
    // indexes in the cases rely on this.
    std::array<platform::Image*, 5> Markers(Form6& dialog) {
        return {&dialog.Image1, &dialog.Image2, &dialog.Image3, &dialog.Image4, &dialog.Image5};
    }
    // The index of the one marker showing, -1 for none; fails for more than one.
    int Marked(Form6& dialog) {
        int marked = -1;
        const auto markers = Markers(dialog);
        for (int i = 0; i < 5; ++i) {
            if (!markers[i]->Visible()) continue;
            EXPECT_EQ(marked, -1) << "a second marker";
            marked = i;
        }
        return marked;
    }
    // A new Registry2 will do for each read, since it keeps no state between calls.
    QString StoredSpeed() {
        return settings::Registry2(desktop.registry)
            .ReadRegString(platform::HKEY_CURRENT_USER, settings::kSettingsKey, "Speed");
    }
    // The click runs the whole choice, message included. Once this returns, both the dialog and
    // the button passed in are gone.
    void Choose(platform::CommandButton& button) {
        platform::testing::Click(button);
        QCoreApplication::processEvents();  // the unloaded dialog is deleted
    }
};

TEST_F(SpeedDialog, LayoutAsDesigned) {
    StartShow();
    Form6& dialog = Open();
    EXPECT_EQ(dialog.Caption(), "Adjust the Speed of Slide Show");
    // The design's 5295 by 1215 twips at 15 twips to the pixel.
    EXPECT_EQ(dialog.widget()->size(), QSize(353, 81));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(dialog.widget()->minimumSize(), dialog.widget()->maximumSize()) << "a fixed dialog frame";
    EXPECT_FALSE(dialog.widget()->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog.widget()->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(dialog.widget()->windowIcon().isNull());
    EXPECT_EQ(dialog.widget()->parentWidget(), nullptr) << "no owner";
    EXPECT_EQ(dialog.widget()->windowType(), Qt::Dialog) << "kept out of the taskbar";
    const struct {
        platform::Control& control;
        platform::Control::Place place;
        const char* text;
    } controls[] = {
        {dialog.Frame1, {0, 0, 5295, 1215}, ""},
        {dialog.Frame2, {0, 0, 855, 1215}, ""},
        {dialog.Command6, {960, 240, 735, 375}, "Fastest"},
        {dialog.Command1, {1800, 240, 735, 375}, "Fast"},
        {dialog.Command2, {2640, 240, 735, 375}, "Medium"},
        {dialog.Command3, {3480, 240, 735, 375}, "Slow"},
        {dialog.Command5, {4320, 240, 735, 375}, "Slowest"},
        {dialog.Image1, {1080, 720, 360, 360}, ""},
        {dialog.Image2, {2040, 720, 360, 360}, ""},
        {dialog.Image3, {2880, 720, 360, 360}, ""},
        {dialog.Image4, {3720, 720, 360, 360}, ""},
        {dialog.Image5, {4440, 720, 360, 360}, ""},
    };
    for (const auto& c : controls) {
        const std::string name = c.control.Name().toStdString();
        EXPECT_FLOAT_EQ(c.control.Left(), c.place.left) << name;
        EXPECT_FLOAT_EQ(c.control.Top(), c.place.top) << name;
        EXPECT_FLOAT_EQ(c.control.Width(), c.place.width) << name;
        EXPECT_FLOAT_EQ(c.control.Height(), c.place.height) << name;
        // The text column is compared for buttons alone; the empty strings given for frames and
        // images are placeholders.
        if (auto* button = dynamic_cast<platform::CommandButton*>(&c.control)) {
            EXPECT_EQ(button->Caption(), c.text) << name;
            EXPECT_TRUE(button->Enabled()) << name;
            const auto* push = static_cast<QPushButton*>(button->widget());
            // Without a default button, Enter does not trigger a speed that lacks the focus.
            EXPECT_FALSE(push->isDefault() || push->autoDefault()) << name << " is no default button";
        }
    }
    EXPECT_EQ(dialog.Label1.Caption(), "Speed:");
    EXPECT_EQ(dialog.Label2.Caption(), "Current :");
    // Only the corner is checked, because the labels size themselves to their text: 120 / 15 = 8
    // and 360 / 15 = 24.
    EXPECT_EQ(dialog.Label1.widget()->geometry().topLeft(), QPoint(8, 24));
    EXPECT_EQ(dialog.Label2.widget()->geometry().topLeft(), QPoint(8, 56));
    for (platform::Image* marker : Markers(dialog)) {
        EXPECT_EQ(marker->ToolTipText(), "Now is");
        EXPECT_TRUE(marker->Stretch()) << "the hand is stretched to its frame";
        ASSERT_NE(marker->Picture(), nullptr);
        // 480 twips are 32 pixels, while the marker is 360 twips or 24 pixels wide, so the icon
        // has to shrink to fit.
        EXPECT_EQ(marker->Picture()->naturalTwips(), QSizeF(480, 480)) << "a 32 x 32 icon";
    }
}

TEST_F(SpeedDialog, FocusStartsOnFastestAndMovesFastestSlowestSlowMediumFast) {
    StartShow();
    Form6& dialog = Open();
    // Lets pending focus changes take effect before the focus is examined.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.widget()->focusWidget(), dialog.Command6.widget());
    QStringList order;
    QWidget* widget = dialog.Command6.widget();
    // Qt's focus chain is a ring that also holds widgets Tab skips. The walk therefore filters by
    // focus policy and ends when it is back at Command6.
    do {
        if (widget->focusPolicy() & Qt::TabFocus) order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != dialog.Command6.widget());
    EXPECT_EQ(order, QStringList({"Command6", "Command5", "Command3", "Command2", "Command1"}));
}

TEST_F(SpeedDialog, MarksTheSpeedInForceByNumber) {
    // "1500.0" matches as a number though its text differs, and "55000" must not match 5500 by its
    // beginning. "2000" is a valid number without a marker, while "fast" and the empty text are
    // not numbers.
    const struct {
        const char* label11;
        int marked;
    } cases[] = {
        {"300", 0},  {"700", 1},   {"1500", 2},  {"1500.0", 2}, {"3500", 3},
        {"5500", 4}, {"2000", -1}, {"fast", -1}, {"", -1},      {"55000", -1},
    };
    StartShow();
    for (const auto& c : cases) {
        // Set before opening, because the marker is chosen while the dialog loads.
        form->Label11.setCaption(c.label11);
        Form6& dialog = Open();
        EXPECT_EQ(Marked(dialog), c.marked) << c.label11;
        show->speedDialog().Unload();
        // Finishes the unloading, so the next round gets a new dialog with all markers hidden
        // again.
        QCoreApplication::processEvents();
    }
}

TEST_F(SpeedDialog, EachButtonSetsStoresConfirmsAndCloses) {
    const struct {
        platform::CommandButton Form6::*button;
        int interval;
        const char* message;
    } cases[] = {
        {&Form6::Command6, 300, "The Speed of Slide Show is Fastest Now"},
        {&Form6::Command1, 700, "The Speed of Slide Show is Fast Now"},
        {&Form6::Command2, 1500, "The Speed of Slide Show is Medium Now"},
        {&Form6::Command3, 3500, "The Speed of Slide Show is Slow Now"},
        {&Form6::Command5, 5500, "The Speed of Slide Show is Slowest Now"},
    };
    StartShow();
    for (const auto& c : cases) {
        Form6& dialog = Open();
        bool openWhileConfirming = false;
        QString storedWhileConfirming;
        // The callback runs while the message is open and records what holds at that moment; after
        // Choose returns it would be too late to tell whether storing came before the message and
        // unloading after it.
        desktop.messages.WhileNextIsOpen([&] {
            openWhileConfirming = show->speedDialog().Loaded() && dialog.widget()->isVisible();
            storedWhileConfirming = StoredSpeed();
        });
        Choose(dialog.*c.button);
        const QString text = QString::number(c.interval);
        EXPECT_EQ(form->Timer1.Interval(), c.interval);
        EXPECT_EQ(form->Label11.Caption(), text);
        EXPECT_EQ(storedWhileConfirming, text) << "stored before the confirmation";
        EXPECT_TRUE(openWhileConfirming) << "unloaded only after the message";
        ASSERT_EQ(desktop.messages.shown.size(), 1u);
        EXPECT_EQ(desktop.messages.shown[0].text, c.message);
        EXPECT_EQ(desktop.messages.shown[0].style, 0);
        EXPECT_EQ(desktop.messages.shown[0].title, "Quorvane Preview");
        // Asked through show, because the dialog reference no longer refers to a living object
        // here.
        EXPECT_FALSE(show->speedDialog().Loaded());
        // Emptied so that the next round can again expect exactly one message.
        desktop.messages.shown.clear();
    }
}

TEST_F(SpeedDialog, OpenedTwiceIsOneDialog) {
    StartShow();
    Form6& first = Open();
    Form6& second = Open();
    // The same address shows that the second click reused the loaded dialog; the count below also
    // rules out a second visible window.
    EXPECT_EQ(&first, &second);
    int shown = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "Form6" && window->isVisible()) ++shown;
    }
    EXPECT_EQ(shown, 1);
}

TEST_F(SpeedDialog, TheCloseBoxChangesNothingAndTheNextOpeningMarksAfresh) {
    StartShow();
    Form6& dialog = Open();
    EXPECT_EQ(Marked(dialog), 2);
    dialog.widget()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(show->speedDialog().Loaded());
    EXPECT_EQ(form->Label11.Caption(), "1500");
    // Nothing was stored at any point: 1500 is the default in use, and closing the window does not
    // save it.
    EXPECT_EQ(StoredSpeed(), "");
    form->Label11.setCaption("700");
    // Index 1 can appear only if the dialog loaded again and read the changed label.
    EXPECT_EQ(Marked(Open()), 1);
}

// What a choice does to the show depends only on the timer at that moment.
TEST_F(SpeedDialog, AChoiceInEachShowState) {
    Picture("a.bmp");
    Picture("b.bmp");
    for (State state : {State::Armed, State::Idle, State::Running, State::Paused}) {
        // The previous round stored 700, which would otherwise carry over into this start.
        SetSetting("Speed", "");  // each start at the default 1500
        StartShow();
        // 600 ms are enough for a fresh show to leave Armed and become Idle.
        if (state != State::Armed) Advance(600);
        if (state == State::Running || state == State::Paused) {
            platform::testing::Click(form->Image9);
            // One full default interval after the Run click brings up the first picture, a.bmp.
            Advance(1500);
        }
        if (state == State::Paused) platform::testing::Click(form->Image8);
        ASSERT_EQ(show->state(), state);
        // Moves 200 ms into whatever wait is under way, so the checks below can tell a restarted
        // interval from a continued one.
        Advance(200);
        Choose(Open().Command1);  // Fast, 700 ms
        const int name = static_cast<int>(state);
        EXPECT_EQ(show->state(), state) << name;
        switch (state) {
        case State::Armed:
            // The full 700 ms count from the choice. Had the earlier 200 ms been included, Idle
            // would already be reached after 500.
            Advance(699);
            EXPECT_EQ(show->state(), State::Armed);
            Advance(1);
            EXPECT_EQ(show->state(), State::Idle);
            EXPECT_EQ(form->Timer1.Interval(), 0);
            break;
        case State::Idle:
            // A new interval alone must not set an idle show going, even after a minute.
            Advance(60'000);
            EXPECT_EQ(show->state(), State::Idle);
            platform::testing::Click(form->Image9);
            EXPECT_EQ(form->Timer1.Interval(), 700) << "Run takes the new text";
            Advance(700);
            EXPECT_EQ(form->Label9.Caption(), "a.bmp");
            break;
        case State::Running:
            Advance(699);
            EXPECT_EQ(form->Label9.Caption(), "a.bmp");
            Advance(1);
            EXPECT_EQ(form->Label9.Caption(), "b.bmp") << "one new interval after the choice";
            break;
        case State::Paused:
            // The choice does not resume a paused show. After the click on Image7 the next picture
            // takes a complete new interval, with no credit for time spent before or during the
            // pause.
            Advance(60'000);
            EXPECT_EQ(show->state(), State::Paused);
            platform::testing::Click(form->Image7);
            Advance(699);
            EXPECT_EQ(form->Label9.Caption(), "a.bmp");
            Advance(1);
            EXPECT_EQ(form->Label9.Caption(), "b.bmp");
            break;
        }
        // Ends this show so that the next state starts from the beginning.
        show.reset();
        desktop.messages.shown.clear();
    }
}

TEST_F(SpeedDialog, TheStoredSpeedIsMarkedAfterARestart) {
    Picture("a.bmp");
    Picture("b.bmp");
    StartShow();
    EXPECT_EQ(Marked(Open()), 2) << "first run: Medium";
    show->speedDialog().Unload();
    Choose(Open().Command5);
    show.reset();
    // With both the show and the main form gone, the registry is what carries the speed into the
    // second start.
    form.reset();
    QCoreApplication::processEvents();

    StartShow();
    EXPECT_EQ(form->Label11.Caption(), "5500");
    EXPECT_EQ(Marked(Open()), 4);
    show->speedDialog().Unload();
    // Takes the restarted show from Armed to Idle, so that the click on Image9 starts a run.
    Advance(600);
    platform::testing::Click(form->Image9);
    // One millisecond short of 5500 no picture may be showing yet; the next step completes the
    // interval, and the second picture needs another 5500.
    Advance(5499);
    EXPECT_EQ(form->Label9.Caption(), "");
    Advance(1);
    EXPECT_EQ(form->Label9.Caption(), "a.bmp");
    Advance(5500);
    EXPECT_EQ(form->Label9.Caption(), "b.bmp");
}

}  // namespace
}  // namespace slideshow
