/*
 * Plays the show as a user would, with clicks on the window's controls and a clock the tests
 * advance by hand, and reads the outcome off the captions, the picture and the timer. A test
 * starts the window and the show, brings them to idle or further, presses Run and steps through
 * intervals of 1500 ms. Waiting 1499 ms and then 1 ms pins a change to its exact tick. Slides are
 * normally prepared at once; tests about slow loading hold the work and release it later, so that
 * a tick can come before its slide is ready.
 */
#include "slideshow/slide_show.h"

#include "main_window/form1.h"
#include "slideshow/slideshow_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace slideshow {
namespace {

using main_window::testing::Bmp;

const char* StateName(State state) {
    switch (state) {
    case State::Armed: return "Armed";
    case State::Idle: return "Idle";
    case State::Running: return "Running";
    case State::Paused: return "Paused";
    }
    return "?";
}

// Holds the checks the tests share. The show's state lives in the window's controls, so an ended
// or a showing slide is recognised by looking at several of them together.
class Show : public testing::ShowTest {
protected:
    // The controls Run disables and Cancel or the natural end enables again, so one flag describes
    // them as a group.
    std::vector<platform::Control*> Browsing() {
        return {&form->Combo1, &form->Dir1, &form->Drive1, &form->File1, &form->File2, &form->Image4};
    }
    void ExpectBrowsing(bool enabled) {
        for (platform::Control* control : Browsing()) {
            EXPECT_EQ(control->Enabled(), enabled) << control->Name().toStdString();
        }
    }
    // After a show has ended or was cancelled: browsing again, nothing shown.
    void ExpectEnded() {
        EXPECT_EQ(show->state(), State::Idle);
        EXPECT_FALSE(form->Timer1.Enabled());
        EXPECT_EQ(form->Timer1.Interval(), 0);
        ExpectBrowsing(true);
        for (platform::Label* label :
             {&form->Label4, &form->Label5, &form->Label6, &form->Label7, &form->Label8, &form->Label9}) {
            EXPECT_EQ(label->Caption(), "") << label->Name().toStdString();
        }
        // Cancel and the end copy Picture1's picture into Image1; Picture1 holds none, so an empty
        // window reads as null.
        EXPECT_EQ(form->Image1.Picture(), nullptr);
        EXPECT_EQ(form->Caption(), "Quorvane Preview by Dervin");
    }
    // The picture check does not tell a good slide from the error picture, which is not null
    // either; tests that need the difference compare with Picture4.
    void ExpectShowing(const QString& name) {
        EXPECT_EQ(form->Label9.Caption(), name);
        EXPECT_EQ(form->Label8.Caption(), "C:\\Pics\\" + name);
        EXPECT_EQ(form->Caption(), "Quorvane Preview by Dervin - " + name);
        EXPECT_TRUE(form->Image1.Visible());
        EXPECT_NE(form->Image1.Picture(), nullptr);
    }
    void ExpectNotRunningMessage(const std::string& context) {
        ASSERT_EQ(desktop.messages.shown.size(), 1u) << context;
        EXPECT_EQ(desktop.messages.shown[0].text, "SlideShow is not running!") << context;
        EXPECT_EQ(desktop.messages.shown[0].style, 0) << context;
        EXPECT_EQ(desktop.messages.shown[0].title, "Quorvane Preview 1.0") << context;
        // Emptied so that the next call again expects exactly one message.
        desktop.messages.shown.clear();
    }
    // Brings the show into a state the way a user would.
    void Reach(State state) {
        // Starts a new show on each call, so a test looping over states resets the old one before
        // the next round.
        StartShow();
        if (state == State::Armed) return;
        Advance(600);
        if (state == State::Idle) return;
        Click(form->Image9);
        // Needs at least one picture in the folder: with none, this tick would end the show and
        // leave it idle.
        Advance(1500);  // the first picture shows
        if (state == State::Paused) Click(form->Image8);
    }
};

// No Run has counted any slides yet, so the start-up tick finds slideCount at 0 and goes through
// EndShow(), the same path as the end of a real show. That is why the ended checks apply before a
// show has ever run.
TEST_F(Show, StartUpTickEmptiesTheClickedPreviewAndLeavesTheTimerOff) {
    Picture("a.bmp");
    StartShow();
    EXPECT_EQ(show->state(), State::Armed);
    platform::testing::ClickFileEntry(form->File1, "a.bmp");
    Advance(599);
    EXPECT_NE(form->Label4.Caption(), "") << "previewed until the first tick";
    Advance(1);
    ExpectEnded();
    // A minute without change shows that the timer is really off, not merely slow.
    Advance(60'000);
    ExpectEnded();
    EXPECT_TRUE(desktop.messages.shown.empty());
}

TEST_F(Show, ThreePicturesOnTheIntervalThenTheEnd) {
    desktop.write("C:\\Pics\\a.bmp", Bmp(40, 30, 20000));
    desktop.write("C:\\Pics\\b.bmp", Bmp(640, 480, 2'000'000));
    desktop.write("C:\\Pics\\c.bmp", Bmp(4, 2, 400));
    StartIdle();
    Click(form->Image9);
    EXPECT_EQ(show->state(), State::Running);
    ExpectBrowsing(false);
    EXPECT_EQ(form->Label7.Caption(), "Started");
    EXPECT_EQ(form->Label8.Caption(), "") << "nothing shown between Run and the first picture";
    EXPECT_EQ(form->Label4.Caption(), "");
    EXPECT_EQ(form->Timer1.Interval(), 1500);
    EXPECT_EQ(show->slideCount, 3);
    // The third argument of Bmp() above sets the file's length: 20000 / 1024 is 19.5, shown as
    // 20KB, 2,000,000 / 1024 gives 1953KB, and 400 stays in bytes. Widths are in twips, 15 to the
    // pixel: 40 pixels make 600 and 4 make 60, while 640 would make 9600, so that picture is
    // stretched down to 2235.
    const struct {
        const char* name;
        const char* pixels;
        float width;
        bool stretched;
        const char* size;
    } slides[] = {
        {"a.bmp", "40 X 30", 600, false, "20KB"},
        {"b.bmp", "640 X 480", 2235, true, "1953KB"},
        {"c.bmp", "4 X 2", 60, false, "400bytes"},
    };
    // Empty at first, since Run clears Label9; later it holds the slide that must still be
    // standing just before the next tick.
    QString before;
    for (const auto& slide : slides) {
        Advance(1499);
        EXPECT_EQ(form->Label9.Caption(), before) << "not before its time: " << slide.name;
        Advance(1);
        ExpectShowing(slide.name);
        EXPECT_EQ(form->Label6.Caption(), slide.pixels);
        EXPECT_FLOAT_EQ(form->Image1.Width(), slide.width);
        EXPECT_EQ(form->Image1.Stretch(), slide.stretched);
        EXPECT_EQ(form->Label4.Caption(), slide.size);
        EXPECT_EQ(form->Label5.Caption(), desktop.files.FileDateTime("C:\\Pics\\" + QString(slide.name)));
        ExpectBrowsing(false);
        before = slide.name;
    }
    // The last tick moved slidePosition to 4, past the count of 3, but only the following tick
    // compares them, so the last picture also stands a whole interval.
    Advance(1499);
    EXPECT_EQ(show->state(), State::Running);
    Advance(1);
    ExpectEnded();
    EXPECT_TRUE(form->Image8.Visible()) << "a natural end leaves the pair alone";
    EXPECT_TRUE(desktop.messages.shown.empty());
}

TEST_F(Show, PauseAndCancelWithoutAShowOnlySayItIsNotRunning) {
    for (State state : {State::Armed, State::Idle}) {
        Reach(state);
        for (platform::Image* button : {&form->Image8, &form->Image11}) {
            Click(*button);
            ExpectNotRunningMessage(StateName(state) + std::string(" ") + button->Name().toStdString());
            EXPECT_EQ(show->state(), state);
            EXPECT_TRUE(form->Image8.Visible());
            EXPECT_FALSE(form->Image7.Visible());
        }
        // Removes the show before Reach() starts another one for the next state.
        show.reset();
    }
}

TEST_F(Show, PauseHoldsThePictureAndPlayResumesOneIntervalLater) {
    Picture("a.bmp");
    Picture("b.bmp");
    Reach(State::Running);
    // Pausing 700 ms into the interval tells a fresh countdown from a resumed one: after Play the
    // next slide takes the full 1500 ms, not the remaining 800.
    Advance(700);
    Click(form->Image8);
    EXPECT_EQ(show->state(), State::Paused);
    EXPECT_TRUE(form->Image7.Visible());
    EXPECT_FALSE(form->Image8.Visible());
    EXPECT_EQ(form->Timer1.Interval(), 1500) << "the interval is kept";
    ExpectBrowsing(false);
    Advance(10'000);
    ExpectShowing("a.bmp");
    Click(form->Image7);
    EXPECT_EQ(show->state(), State::Running);
    EXPECT_FALSE(form->Image7.Visible());
    EXPECT_TRUE(form->Image8.Visible());
    Advance(1499);
    ExpectShowing("a.bmp");
    Advance(1);
    ExpectShowing("b.bmp");
    EXPECT_TRUE(desktop.messages.shown.empty());
}

TEST_F(Show, CancelFromRunningOrPausedReturnsToBrowsingWithPauseShowing) {
    Picture("a.bmp");
    Picture("b.bmp");
    // From a pause, Cancel also has to swap the buttons back, since Play is the one showing then.
    for (State state : {State::Running, State::Paused}) {
        Reach(state);
        Click(form->Image11);
        ExpectEnded();
        EXPECT_TRUE(form->Image8.Visible()) << StateName(state);
        EXPECT_FALSE(form->Image7.Visible()) << StateName(state);
        // Long enough for several intervals, so a timer left running would have shown up.
        Advance(10'000);
        ExpectEnded();
        show.reset();
    }
    EXPECT_TRUE(desktop.messages.shown.empty());
}

TEST_F(Show, RunDuringAShowStartsAgainAtTheFirstPicture) {
    Picture("a.bmp");
    Picture("b.bmp");
    Picture("c.bmp");
    for (State state : {State::Running, State::Paused}) {
        Reach(state);
        // Moves a running show on to b, while a paused one stays on a; Run has to go back to the
        // start from either.
        Advance(1500);
        Click(form->Image9);
        EXPECT_EQ(show->state(), State::Running) << StateName(state);
        // The position names the slide the next tick will show, so 1 means that none has been
        // shown since Run.
        EXPECT_EQ(show->slidePosition, 1);
        EXPECT_EQ(form->Label8.Caption(), "");
        EXPECT_EQ(form->Image1.Picture(), nullptr);
        EXPECT_EQ(form->Image7.Visible(), state == State::Paused) << "Run leaves the pair as it is";
        Advance(1500);
        ExpectShowing("a.bmp");
        Advance(1500);
        ExpectShowing("b.bmp");
        if (state == State::Paused) {
            // Pressed right after a tick, so a whole interval still lies ahead and c comes 1500 ms
            // later.
            Click(form->Image7);  // while running: swaps the pair, the show goes on
            EXPECT_EQ(show->state(), State::Running);
            EXPECT_TRUE(form->Image8.Visible());
            Advance(1500);
            ExpectShowing("c.bmp");
        }
        show.reset();
    }
}

// Run during a pause leaves Play showing, so Play can be pressed after the show ended.
TEST_F(Show, PlayInIdleEnablesTheTimerAndATickEndsTheShowAgain) {
    Picture("a.bmp");
    // An enabled timer with interval 0 does not tick, so it stays enabled through the whole
    // minute. With 700 a tick comes, finds slidePosition 2 beyond slideCount 1, and EndShow()
    // turns the timer off and sets its interval to 0.
    for (int interval : {0, 700}) {
        Reach(State::Paused);
        Click(form->Image9);
        Advance(3000);  // the picture, then the end
        ExpectEnded();
        ASSERT_TRUE(form->Image7.Visible());
        form->Timer1.setInterval(interval);  // as the speed dialog may have set it
        Click(form->Image7);
        EXPECT_TRUE(form->Image8.Visible());
        // Idle although the timer is enabled: ShowState() looks at the timer only while Label7
        // says Started.
        EXPECT_EQ(show->state(), State::Idle);
        Advance(interval == 0 ? 60'000 : 700);
        EXPECT_EQ(form->Timer1.Enabled(), interval == 0) << interval;
        EXPECT_EQ(form->Timer1.Interval(), 0) << interval;
        EXPECT_EQ(form->Label7.Caption(), "") << interval;
        EXPECT_TRUE(desktop.messages.shown.empty());
        show.reset();
    }
}

TEST_F(Show, AFolderWithoutPicturesEndsAtTheFirstTick) {
    desktop.write("C:\\Pics\\notes.txt", "text");
    StartIdle();
    Click(form->Image9);
    ExpectBrowsing(false);
    // The text file is not among the entries of File2, so the count is 0 and the first tick ends
    // the show; until then it counts as running.
    EXPECT_EQ(show->slideCount, 0);
    Advance(1499);
    EXPECT_EQ(show->state(), State::Running);
    Advance(1);
    ExpectEnded();
    EXPECT_TRUE(desktop.messages.shown.empty());
}

TEST_F(Show, AShowInADriveRootJoinsWithoutASecondSeparator) {
    desktop.write("C:\\top.bmp", Bmp(8, 8));
    desktop.drives.setCurrentFolder("C:\\");
    StartIdle();
    Click(form->Image9);
    Advance(1500);
    EXPECT_EQ(form->Label8.Caption(), "C:\\top.bmp");
    EXPECT_EQ(form->Label9.Caption(), "top.bmp");
    // A size that cannot be read shows as 0KB, so any other text means the file was found from the
    // root as current folder.
    EXPECT_NE(form->Label4.Caption(), "0KB");
}

// A failing step puts the error picture up and the tick carries on.
TEST_F(Show, FailingSlidesShowTheErrorPictureAndTheShowGoesOn) {
    // Which captions say error depends on the step that fails. For broken.bmp only the load fails:
    // the steps after it write the path and name over the error text, and the size of its 23 bytes
    // is read normally. For gone.bmp the size and date lookups fail too, after the captions were
    // set, so the error text is what remains.
    const struct {
        const char* name;
        bool deletedAfterRun;
        const char* label8;
        const char* label9;
        const char* label4;
    } cases[] = {
        {"broken.bmp", false, "C:\\Pics\\broken.bmp", "broken.bmp", "23bytes"},
        {"gone.bmp", true, "error", "error", "0KB"},
    };
    for (const auto& c : cases) {
        const QString path = QString("C:\\Pics\\") + c.name;
        const QString host = desktop.write(path, c.deletedAfterRun ? Bmp(64, 64) : "this is not a bitmap...");
        Picture("next.bmp");
        StartIdle();
        Click(form->Image9);
        // The slide was prepared during Run, but its file stamp no longer matches, so the tick
        // prepares it again and that load fails.
        if (c.deletedAfterRun) { ASSERT_TRUE(QFile::remove(host)); }
        Advance(1500);
        const std::string label = c.name;
        EXPECT_EQ(form->Image1.Picture(), form->Picture4.Picture()) << label;
        EXPECT_EQ(form->Label6.Caption(), "179 X 36") << label;
        // The error picture is 179 pixels wide, which is 2685 twips and more than the 2235
        // available, so it is stretched like a large slide.
        EXPECT_FLOAT_EQ(form->Image1.Width(), 2235) << label << ": fitted like any picture";
        EXPECT_TRUE(form->Image1.Stretch()) << label;
        EXPECT_TRUE(form->Image1.Visible()) << label;
        EXPECT_EQ(form->Label8.Caption(), c.label8) << label;
        EXPECT_EQ(form->Label9.Caption(), c.label9) << label;
        EXPECT_EQ(form->Label4.Caption(), c.label4) << label;
        EXPECT_EQ(form->Caption(), QString("Quorvane Preview by Dervin - ") + c.name) << label;
        Advance(1500);
        ExpectShowing("next.bmp");
        EXPECT_TRUE(desktop.messages.shown.empty()) << label;
        // The show goes before the window, because its destructor detaches the handlers from the
        // window's controls.
        show.reset();
        form.reset();
        // Otherwise the broken file would still be in the folder and come first in the second
        // round.
        QFile::remove(host);
    }
}

// Sizes and dates are read by the bare name from the current folder; the
// picture by its full path.
TEST_F(Show, SizeAndDateComeFromTheCurrentFolder) {
    Picture("wide.bmp", 640, 480);
    Picture("first.bmp");
    // Not a picture at all: only its length is looked up, and 3000 / 1024 is 2.9, shown as 3KB.
    // The picture itself still loads from C:\Pics.
    desktop.write("C:\\Other\\wide.bmp", QByteArray(3000, 'x'));
    desktop.mkdir("C:\\Empty");
    StartIdle();
    Click(form->Image9);
    Advance(1500);
    ExpectShowing("first.bmp");
    desktop.drives.setCurrentFolder("C:\\Other");
    Advance(1500);
    ExpectShowing("wide.bmp");
    EXPECT_EQ(form->Label6.Caption(), "640 X 480");
    EXPECT_EQ(form->Label4.Caption(), "3KB") << "the length of the file of that name in the current folder";

    // Back to the folder shown, so that first.bmp has a real date to be left standing when the
    // next lookup fails.
    desktop.drives.setCurrentFolder("C:\\Pics");
    Click(form->Image9);
    Advance(1500);
    ExpectShowing("first.bmp");
    const QString date = form->Label5.Caption();
    ASSERT_FALSE(date.isEmpty());
    // The picture still loads by its path, but the bare name finds nothing here, so the steps for
    // size and date fail after the slide is already up.
    desktop.drives.setCurrentFolder("C:\\Empty");
    Advance(1500);
    EXPECT_EQ(form->Image1.Picture(), form->Picture4.Picture()) << "a failure after the picture replaces it";
    EXPECT_FLOAT_EQ(form->Image1.Width(), 2235) << "a stretched picture's rectangle is kept";
    // The rectangle is still that of the 640 by 480 slide: 2235 * 480 / 640 is 1676.25.
    EXPECT_FLOAT_EQ(form->Image1.Height(), 1676.25f);
    EXPECT_EQ(form->Label6.Caption(), "640 X 480");
    EXPECT_EQ(form->Label8.Caption(), "error");
    EXPECT_EQ(form->Label9.Caption(), "error");
    EXPECT_EQ(form->Label4.Caption(), "0KB");
    EXPECT_EQ(form->Label5.Caption(), date) << "a failed date leaves the text as it was";
}

TEST_F(Show, RunOverAVanishedFolderShowsWhatTheListsHoldThenEnds) {
    Picture("a.bmp");
    Picture("b.bmp");
    StartIdle();
    ASSERT_TRUE(QDir(desktop.drives.toHost("C:\\Pics")).removeRecursively());
    Click(form->Image9);
    // Run's refreshes fail on the missing folder and are passed over, so File2 keeps its two
    // entries and both are counted.
    EXPECT_EQ(show->slideCount, 2);
    for (int slide = 0; slide < 2; ++slide) {
        Advance(1500);
        EXPECT_EQ(form->Image1.Picture(), form->Picture4.Picture());
        EXPECT_EQ(form->Label8.Caption(), "error");
        EXPECT_EQ(form->Label4.Caption(), "0KB");
    }
    // Both entries have had their tick, so this third one ends the show.
    Advance(1500);
    EXPECT_EQ(show->state(), State::Idle);
    ExpectBrowsing(true);
    EXPECT_TRUE(desktop.messages.shown.empty());
}

TEST_F(Show, AnIntervalTextThatIsNoWholeNumberRunsAt1500) {
    Picture("a.bmp");
    // Set before the window starts, which is when Label11 takes its text from the setting.
    SetSetting("Speed", "fast");
    StartIdle();
    EXPECT_EQ(form->Label11.Caption(), "fast");
    Click(form->Image9);
    EXPECT_EQ(form->Timer1.Interval(), 1500);
    Advance(1500);
    ExpectShowing("a.bmp");
}

TEST(ShowInterval, WholeMillisecondsFrom1To65535OrElse1500) {
    // The edges behind the fallback: 0.2 is above 0 but rounds to 0, 65536 is just past the
    // largest interval, and 1e300 is turned away before it is rounded. Surrounding blanks and a
    // zero fraction still give a whole number.
    const struct {
        const char* text;
        int interval;
    } cases[] = {
        {"1500", 1500},   {"300", 300},   {" 700 ", 700}, {"2000", 2000}, {"1500.0", 1500},
        {"65535", 65535}, {"1", 1},       {"0", 1500},    {"-300", 1500}, {"65536", 1500},
        {"1e300", 1500},  {"fast", 1500}, {"", 1500},     {"0.2", 1500},
    };
    for (const auto& c : cases) EXPECT_EQ(ShowInterval(c.text), c.interval) << c.text;
}

// The coming slide is prepared off the GUI thread; here the preparations are
// held, as slow ones would be, and finished when the test says.
class LateSlide : public Show {
protected:
    void SetUp() override {
        Show::SetUp();
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) Picture(name);
        StartIdle();
        Click(form->Image9);  // a is prepared at once
        // Held only after Run, so a is already prepared and its tick shows it; the request for b
        // that follows is the first one to wait.
        desktop.work.Hold();
        Advance(1500);  // a shows; b is being prepared
        ExpectShowing("a.bmp");
        ASSERT_EQ(desktop.work.Waiting(), 1);
        // This tick notes b as late and returns without moving on, which is the position each of
        // these tests starts from.
        Advance(1500);  // b is due but not ready
    }
};

TEST_F(LateSlide, ShowsWhenReadyAndTheNextKeepsItsScheduleFromThen) {
    Advance(700);
    EXPECT_EQ(form->Label9.Caption(), "a.bmp") << "the tick does not wait, nor skip the slide";
    EXPECT_EQ(show->state(), State::Running);
    // Still 2: the position moves only when the slide is actually shown.
    EXPECT_EQ(show->slidePosition, 2);

    desktop.work.Release();  // b is ready 700 ms late (and c is prepared in turn)
    ExpectShowing("b.bmp");
    // The timer has 800 ms left of its old countdown at the release, so b would stand too briefly
    // if its showing did not start a new one.
    Advance(1499);
    EXPECT_EQ(form->Label9.Caption(), "b.bmp") << "b stands a whole interval";
    Advance(1);
    ExpectShowing("c.bmp");
    Advance(1499);
    EXPECT_EQ(show->state(), State::Running) << "the last stands its whole interval";
    Advance(1);
    ExpectEnded();
}

TEST_F(LateSlide, ASlideLateBeyondSeveralTicksShowsOnceThenTheShowGoesOn) {
    // Ten more ticks return at once while a slide is late. None of them advances the position, so
    // b and then c still follow in order.
    Advance(10 * 1500);
    EXPECT_EQ(form->Label9.Caption(), "a.bmp");
    desktop.work.Release();
    ExpectShowing("b.bmp");
    Advance(1500);
    ExpectShowing("c.bmp");  // none skipped for the missed ticks
}

TEST_F(LateSlide, CancelAbandonsItAtOnce) {
    Click(form->Image11);
    ExpectEnded();
    // Stopped work stays queued until it is released, so the two counts agree only if nothing is
    // left wanted.
    EXPECT_EQ(desktop.work.StopsRequested(), desktop.work.Waiting()) << "the preparation is asked to stop";
    // The stopped load may now finish its run, but its result must not bring a slide back into the
    // ended show.
    desktop.work.Release();
    ExpectEnded();
    Advance(10'000);
    ExpectEnded();
}

TEST_F(LateSlide, PausedMeanwhileItStillShowsAndPlayResumesOneIntervalLater) {
    Click(form->Image8);
    EXPECT_EQ(show->state(), State::Paused);
    // The late slide is shown even in a pause, but the timer is left alone because it is disabled,
    // so the show does not resume by itself.
    desktop.work.Release();
    ExpectShowing("b.bmp");
    EXPECT_EQ(show->state(), State::Paused) << "still paused";
    Advance(10'000);
    EXPECT_EQ(form->Label9.Caption(), "b.bmp");
    // c was requested when b appeared and is ready by now; it waits for Play and then one full
    // interval.
    Click(form->Image7);
    Advance(1499);
    EXPECT_EQ(form->Label9.Caption(), "b.bmp");
    Advance(1);
    ExpectShowing("c.bmp");
}

TEST_F(LateSlide, RunMeanwhileStartsAgainAtTheFirstPicture) {
    Click(form->Image9);
    // This also finishes the new preparation of a, but no slide is late any more, so its
    // completion shows nothing and a waits for its tick.
    desktop.work.Release();
    EXPECT_EQ(form->Label8.Caption(), "") << "the abandoned slide never shows";
    Advance(1500);
    ExpectShowing("a.bmp");
}

// Every slide is loaded off the GUI thread; the tick shows what that load
// found, and loads nothing itself.
TEST_F(Show, ASlideWrittenSinceItWasPreparedIsLoadedAgainOffTheGuiThread) {
    Picture("a.bmp", 40, 30);
    StartIdle();
    Click(form->Image9);  // a is prepared at once
    desktop.work.Hold();
    // A rewrite after a was prepared: the stamp no longer matches, so the tick discards the
    // finished picture and asks for a new one.
    Picture("a.bmp", 64, 48);
    Advance(1500);
    EXPECT_EQ(desktop.work.Waiting(), 1) << "prepared again";
    EXPECT_EQ(form->Label9.Caption(), "") << "shown once that is done";
    desktop.work.Release();
    // Shown by the release alone, without a further tick, and with the size of the rewritten file.
    ExpectShowing("a.bmp");
    EXPECT_EQ(form->Label6.Caption(), "64 X 48");
}

TEST_F(Show, AFailedPreparationIsTheSlidesFailureWithoutASecondLoad) {
    const QByteArray readable = Bmp(40, 30);
    // As long as the readable bitmap, so that replacing it later does not change the file's
    // length.
    const QString host = desktop.write("C:\\Pics\\a.bmp", QByteArray(readable.size(), 'x'));
    const QDateTime written = QFileInfo(host).lastModified();
    StartIdle();
    Click(form->Image9);  // a is prepared at once, and fails
    // Readable now, with the same length and date: only a second load could tell.
    desktop.write("C:\\Pics\\a.bmp", readable);
    QFile file(host);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // With the date put back, the file looks unchanged since Run, so the tick keeps the failed
    // preparation rather than asking for another.
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();
    Advance(1500);
    EXPECT_EQ(form->Image1.Picture(), form->Picture4.Picture());
    EXPECT_EQ(form->Label6.Caption(), "179 X 36");
    // The name, not the error text: only the load failed, and the step that sets this caption ran
    // after it.
    EXPECT_EQ(form->Label9.Caption(), "a.bmp");
}

TEST_F(Show, RunAbandonsThePictureAClickIsStillLoading) {
    Picture("a.bmp");
    StartIdle();
    // Held before the click, so that the preview is still loading when Run is pressed.
    desktop.work.Hold();
    platform::testing::ClickFileEntry(form->File1, "a.bmp");
    Click(form->Image9);
    EXPECT_EQ(desktop.work.StopsRequested(), 1) << "the click's load; the first slide's preparation goes on";
    // Lets both loads go: the preview's result is dropped, and the slide's is kept for the first
    // tick, so the window stays empty until then.
    desktop.work.Release();
    EXPECT_EQ(form->Image1.Picture(), nullptr);
    EXPECT_EQ(form->Label4.Caption(), "") << "nothing to edit or copy before the first slide";
    Advance(1500);
    ExpectShowing("a.bmp");
}

}  // namespace
}  // namespace slideshow
