#include "main_window/form1.h"

#include "main_window/form1_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QTest>
#include <QWidget>

#include <functional>

namespace main_window {
namespace {

using testing::MainWindowTest;

class Form1Layout : public MainWindowTest {
protected:
    // The toolbar setting is stored before Start(), since Form_Load reads it. Without it the
    // toolbar buttons would be hidden, and the stacking test could not find Frame3's contents as a
    // user sees them.
    void SetUp() override {
        SetSetting("Toolbar", "1");
        Start();
    }
    // A control's rectangle in the window's client coordinates, in pixels.
    QRect InWindow(const platform::Control& control) const {
        // mapTo adds up the offsets of all containers between the control and the window, so
        // nested controls can be compared directly with positions in the window.
        const QWidget* w = control.widget();
        return {w->mapTo(form->widget(), QPoint(0, 0)), w->size()};
    }
};

TEST_F(Form1Layout, WindowIsTheDesignedSize) {
    // 5685 / 15 = 379 and 5175 / 15 = 345.
    EXPECT_EQ(form->widget()->size(), QSize(379, 345));
    EXPECT_EQ(form->Caption(), "Quorvane Preview by Dervin");
    const Qt::WindowFlags flags = form->widget()->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // A window of fixed size would have equal minimum and maximum sizes.
    EXPECT_NE(form->widget()->minimumSize(), form->widget()->maximumSize()) << "the window is sizable";
}

TEST_F(Form1Layout, EveryControlAtItsPlace) {
    // Pixels in the window: containers' offsets added, Picture1's 2-pixel border inside it.
    const struct {
        // Each expected place is the sum of the designed offsets divided by 15. Image6 is at (0 +
        // 3840 + 1560) / 15 = 360. Picture4 is at 8 + 2 + 0 = 10 across and 184 + 2 + 840 / 15 =
        // 242 down. Image1, 495 wide in an inner width of 2295, is centred at 900 twips, so it
        // stands at 8 + 2 + 60 = 70.
        const platform::Control& control;
        QRect pixels;
        // Set for labels whose size follows the font; only their top left corner is compared, as
        // their width and height may differ between machines.
        bool autoSized = false;
    } cases[] = {
        {form->Frame3, {0, 0, 377, 30}},
        {form->Frame4, {256, 0, 121, 30}},
        {form->Image6, {360, 8, 16, 16}},
        {form->Image11, {336, 8, 16, 16}},
        {form->Image10, {288, 8, 16, 16}},
        {form->Image9, {264, 8, 14, 16}},
        {form->Image8, {312, 8, 16, 16}},
        {form->Image7, {312, 8, 16, 16}},
        {form->Image12, {232, 8, 17, 16}},
        {form->Image2, {160, 8, 17, 16}},
        {form->Image3, {208, 8, 16, 16}},
        {form->Image5, {184, 8, 16, 16}},
        {form->Image4, {8, 8, 149, 22}},
        {form->Picture1, {8, 184, 157, 157}},
        {form->Picture4, {10, 242, 153, 33}},
        {form->Label9, {98, 250, 33, 17}},
        {form->Label8, {90, 218, 65, 17}},
        {form->Label7, {98, 202, 41, 17}},
        {form->Image1, {70, 250, 33, 25}},  // designed at 600, 480; the first resize centres it
        {form->Frame1, {0, 24, 377, 321}},
        {form->Frame2, {176, 216, 190, 89}},
        // The values stand 8 pixels right of the design, clear of "File's Date:".
        {form->Label6, {248, 280, 107, 13}},
        {form->Label5, {248, 256, 3, 13}, true},
        {form->Label4, {248, 232, 99, 13}},
        {form->Label3, {184, 232, 46, 13}, true},
        {form->Label2, {184, 280, 48, 13}, true},
        {form->Label1, {184, 256, 52, 13}, true},
        {form->Combo1, {176, 312, 190, 21}},
        {form->Dir1, {8, 40, 157, 141}},
        {form->File1, {176, 40, 190, 149}},
        {form->Drive1, {176, 192, 190, 21}},
        {form->File2, {176, 40, 190, 149}},
        {form->Label11, {0, 0, 73, 25}},
    };
    for (const auto& c : cases) {
        const QRect actual = InWindow(c.control);
        if (c.autoSized) {
            EXPECT_EQ(actual.topLeft(), c.pixels.topLeft()) << c.control.Name().toStdString();
        } else {
            EXPECT_EQ(actual, c.pixels) << c.control.Name().toStdString();
        }
    }
}

TEST_F(Form1Layout, StoredFirstLiesOnTopAndWindowedAboveLabels) {
    QWidget* window = form->widget();
    // childAt passes over hidden widgets and returns the topmost visible one, so the centre of a
    // covered control yields whatever the user sees there.
    auto topAt = [&](const platform::Control& control) { return window->childAt(InWindow(control).center()); };
    // childAt returns the innermost widget, so a hit on something inside the control counts as the
    // control too.
    auto covers = [](const platform::Control& control, QWidget* hit) {
        return hit != nullptr && (hit == control.widget() || control.widget()->isAncestorOf(hit));
    };
    EXPECT_TRUE(covers(form->File1, topAt(form->File2))) << "File1 covers File2";
    EXPECT_TRUE(covers(form->Frame3, topAt(form->Label11))) << "the toolbar band covers Label11";
    // The point is in both Picture1 and Frame1, just inside Picture1's 2-pixel border and above
    // the controls placed in it.
    EXPECT_TRUE(covers(form->Picture1, window->childAt(QPoint(60, 186)))) << "Picture1 lies above Frame1";
}

TEST_F(Form1Layout, FocusMovesInTabOrder) {
    const std::vector<QWidget*> expected = {form->Drive1.widget(), form->File1.widget(), form->Dir1.widget(),
                                            form->Combo1.widget(), form->Picture1.widget()};
    std::vector<QWidget*> order;
    QWidget* w = form->Drive1.widget();
    // Follows Qt's focus chain from Drive1 and keeps only widgets the Tab key can stop at, passing
    // over labels, frames and hidden controls. The chain is a ring, so if one of the five were
    // unreachable the walk would come round to Drive1 again and the comparison would fail.
    while (order.size() < expected.size()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(form->widget())) order.push_back(w);
        w = w->nextInFocusChain();
    }
    EXPECT_EQ(order, expected);
}

TEST_F(Form1Layout, FileInformationShowsWholeAndClearOfItsHeadings) {
    const struct {
        const platform::Label& heading;
        const platform::Label& value;
    } rows[] = {{form->Label3, form->Label4}, {form->Label1, form->Label5}, {form->Label2, form->Label6}};
    for (const auto& row : rows) {
        const QRect heading = InWindow(row.heading);
        const QRect value = InWindow(row.value);
        // QRect::right() is left + width - 1, so the extra 1 gives the count of free pixels. A
        // heading 54 wide at 184 ends at 237, and a value at 248 leaves 248 - 237 - 1 = 10, the
        // 150 twips of placeValueColumn().
        EXPECT_GE(value.left() - heading.right() - 1, 8) << row.heading.Caption().toStdString();
        EXPECT_EQ(value.left(), InWindow(form->Label4).left()) << "the values share one column";
    }

    const QString sizes = "1234.533 X 1234.533";
    // The widget may grow beyond its designed 107 pixels to hold this text on one line, while
    // Width() must go on reporting 1605 twips.
    form->Label6.setCaption(sizes);
    const QFontMetrics metrics(form->Label6.widget()->font());
    const QRect label6 = InWindow(form->Label6);
    EXPECT_EQ(form->Label6.ShownText(), sizes);
    EXPECT_GE(label6.width(), metrics.horizontalAdvance(sizes)) << "on one line";
    EXPECT_GE(label6.height(), metrics.height()) << "no line cut at the bottom";
    EXPECT_LE(label6.right(), InWindow(form->Frame2).right()) << "inside its frame";
    EXPECT_FLOAT_EQ(form->Label6.Width(), 1605) << "the designed width stays in the model";

    const QString huge = "1073742000 X 1073742000 X 1073742000";
    form->Label6.setCaption(huge);
    // 0x2026 is the ellipsis character. Only the shown text is shortened; Caption() must return
    // the full text, since the program reads it back.
    EXPECT_TRUE(form->Label6.ShownText().contains(QChar(0x2026))) << "beyond the frame the middle is elided";
    EXPECT_EQ(form->Label6.Caption(), huge);
    EXPECT_FALSE(form->Label6.widget()->toolTip().isEmpty()) << "the whole text as its tool tip";
}

TEST_F(Form1Layout, CoveredControlsAreNotShownToTheUser) {
    // The two controls differ in type, so the list needs pointers to their common base.
    for (const platform::Control* covered :
         {static_cast<const platform::Control*>(&form->File2), static_cast<const platform::Control*>(&form->Label11)}) {
        EXPECT_TRUE(covered->Visible()) << "visible in the program's own model";
        EXPECT_FALSE(covered->widget()->isVisible()) << covered->Name().toStdString();
    }
}

TEST_F(Form1Layout, ImageOfTheWindowForLooking) {
    const QImage shot = form->widget()->grab().toImage();
    // grab() returns device pixels, so on a screen with ratio 2 the image is 758 x 690 and must be
    // divided to match the designed size.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(379, 345));
    // The image is written to the current directory for a person to look at; its contents are not
    // compared.
    EXPECT_TRUE(shot.save(QDir::current().filePath("main_window.png")));
}

class Form1Startup : public MainWindowTest {};

// Runs `look` at the first paint of any widget.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::function<void()> look) : look_(std::move(look)) { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    FirstPaint(const FirstPaint&) = delete;
    FirstPaint& operator=(const FirstPaint&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && look_) std::exchange(look_, nullptr)();
        return false;
    }

private:
    std::function<void()> look_;
};

// The window maps before the work of filling it, and its first frame is the
// window Form_Load filled, with every control in it.
TEST_F(Form1Startup, TheWindowMapsFirstAndItsFirstFrameIsTheLoadedWindow) {
    desktop.write("C:\\seen.bmp", testing::Bmp(4, 3));
    SetSetting("Speed", "700");
    struct {
        bool painted = false;
        QString interval, filter;
        QStringList files;
        bool everyPartShown = false;
    } seen;
    FirstPaint watch([&] {
        seen.painted = true;
        seen.interval = form->Label11.Caption();
        seen.filter = form->Combo1.Text();
        seen.files = form->File1.Entries();
        seen.everyPartShown = form->Frame1.widget()->isVisible() && form->Frame3.widget()->isVisible() &&
                              form->Picture1.widget()->isVisible() && form->File1.widget()->isVisible();
    });
    form = std::make_unique<Form1>(desktop.services);
    EXPECT_TRUE(form->widget()->isVisible()) << "mapped as it is made";
    form->finishDesign();
    form->Form_Load();
    form->Show();
    QTRY_VERIFY(seen.painted);
    EXPECT_EQ(seen.interval, "700");
    EXPECT_EQ(seen.filter, "ALL Readable Format");
    EXPECT_EQ(seen.files, QStringList{"seen.bmp"});
    EXPECT_TRUE(seen.everyPartShown);
}

TEST_F(Form1Startup, SettingsDecideToolbarAndInterval) {
    const struct {
        // An empty string is a case of its own: the value is stored, but without text.
        const char* toolbar;  // nullptr: not stored
        const char* speed;
        bool toolbarShown;
        const char* interval;
    } cases[] = {
        {nullptr, nullptr, false, "1500"}, {"1", "700", true, "700"},   {"0", "", false, "1500"},
        {" 1", "2000", false, "2000"},     {"", "fast", false, "fast"},
    };
    for (const auto& c : cases) {
        // Every case gets its own desktop, so a setting stored by one cannot reach the next. It is
        // declared before the window, which keeps a reference to its services and must be
        // destroyed first.
        platform::testing::FakeDesktop fresh;
        settings::Registry2 store(fresh.registry);
        if (c.toolbar) store.WriteRegString(platform::HKEY_CURRENT_USER, settings::kSettingsKey, "Toolbar", c.toolbar);
        if (c.speed) store.WriteRegString(platform::HKEY_CURRENT_USER, settings::kSettingsKey, "Speed", c.speed);
        Form1 window(fresh.services);
        // The same order as Start(): finish the design, load, then show.
        window.finishDesign();
        window.Form_Load();
        window.Show();
        const std::string label = c.toolbar ? c.toolbar : "(none)";
        EXPECT_EQ(window.Image2.Visible(), c.toolbarShown) << label;
        EXPECT_EQ(window.Frame4.widget()->isVisible(), c.toolbarShown) << label;
        EXPECT_TRUE(window.Image4.widget()->isVisible()) << "the logo always shows";
        EXPECT_EQ(window.Label11.Caption(), c.interval) << label;
        EXPECT_TRUE(fresh.messages.shown.empty());
    }
}

TEST_F(Form1Startup, ToolbarProceduresTouchExactlyTheirControls) {
    Start();
    // No toolbar setting is stored here, so Start() leaves the toolbar hidden and this call has
    // something to change.
    form->ShowToolbar();
    // The list is written out again because toolbarControls() is private; a control added there
    // must be added here as well.
    for (const platform::Control* c : std::initializer_list<const platform::Control*>{
             &form->Image2, &form->Image3, &form->Image5, &form->Image6, &form->Image10, &form->Image9, &form->Image8,
             &form->Image11, &form->Image12, &form->Frame4}) {
        EXPECT_TRUE(c->widget()->isVisible()) << c->Name().toStdString();
    }
    EXPECT_FALSE(form->Image7.Visible()) << "Play keeps its own visibility";
    // Play starts hidden, so it is made visible first; otherwise the checks below could not tell
    // whether HideToolbar() had changed its own state.
    form->Image7.setVisible(true);
    form->HideToolbar();
    EXPECT_TRUE(form->Image7.Visible());
    EXPECT_FALSE(form->Image7.widget()->isVisible()) << "Play hides with its frame";
    EXPECT_FALSE(form->Image2.Visible());
    EXPECT_TRUE(form->Image4.widget()->isVisible());
}

TEST_F(Form1Startup, StorageControlsAreNeverSeenAndTheTimerIsArmed) {
    Start();
    for (const platform::Control* c : std::initializer_list<const platform::Control*>{&form->Picture4, &form->Label7,
                                                                                      &form->Label8, &form->Label9}) {
        EXPECT_FALSE(c->widget()->isVisible()) << c->Name().toStdString();
    }
    // The caption is still the designed one, as loading does not write it; a slide show is marked
    // by "Started".
    EXPECT_EQ(form->Label7.Caption(), "Label7");
    EXPECT_TRUE(form->Timer1.Enabled());
    // The timer keeps the constructor's 600; the stored speed goes only to Label11 while loading.
    EXPECT_EQ(form->Timer1.Interval(), 600);
}

}  // namespace
}  // namespace main_window
