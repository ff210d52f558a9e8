#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/form_instance.h"
#include "platform/ui/list_controls.h"

#include "platform/core/error.h"
#include "platform/picture/image_picture.h"
#include "platform/ui/qt_services.h"
#include "platform/ui/testing/fake_desktop.h"
#include "platform/ui/testing/user_input.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <QHelpEvent>

#include <QToolTip>

#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace platform {
namespace {

using Place = Control::Place;

// A new QImage holds undefined pixels until it is filled. The picture's natural size in twips is
// 15 times its pixels, which the size tests rely on.
PicturePtr PictureOfPixels(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return PictureFromImage(image);
}

// The client area of 6000 by 4500 twips is 400 by 300 pixels at 15 twips each. The border keeps
// its default, Sizable, so the window size is not fixed.
Form::Design TestDesign() {
    Form::Design design;
    design.caption = "Test";
    design.clientTwips = {6000, 4500};
    return design;
}

// Members are built in declaration order, and Image1 takes Picture1 as its parent, so Picture1
// must stay declared before it. On destruction the control objects go first; the Form destructor
// then deletes the window together with its child widgets.
class TestForm : public Form {
public:
    explicit TestForm(testing::FakeDesktop& desktop)
        : Form("TestForm", TestDesign()),
          Picture1(*this, "Picture1", Place{0, 0, 2355, 2355}),
          Image1(Picture1, "Image1", Place{600, 480, 495, 375}),
          Combo1(*this, "Combo1", Place{2640, 4320, 2850, 315}),
          File1(*this, "File1", Place{2640, 240, 2850, 2235}, desktop.files, true),
          Files(*this, "Files", Place{120, 2760, 2355, 1200}, desktop.files, false),
          Dir1(*this, "Dir1", Place{2640, 2520, 2850, 1200}, desktop.files),
          Command1(*this, "Command1", Place{120, 4000, 1095, 375}, "&OK"),
          Label1(*this, "Label1", Place{1300, 4000, 2500, 375}) {}
    // FormInstance::Load calls this after finishDesign. The counter belongs to the object, so a
    // freshly loaded form starts from 0 again.
    void Form_Load() override { ++loads; }
    int loads = 0;
    PictureBox Picture1;
    Image Image1;
    ComboBox Combo1;
    FileListBox File1;
    FileListBox Files;
    DirListBox Dir1;
    CommandButton Command1;
    Label Label1;
};

Form::Design MappedAtOnceDesign() {
    Form::Design design = TestDesign();
    design.mapsAtOnce = true;
    return design;
}

// A start-up window: mapped as it is made, then built.
class MappedAtOnce : public Form {
public:
    MappedAtOnce()
        : Form("MappedAtOnce", MappedAtOnceDesign()),
          mappedBeforeItsControls(widget()->isVisible()),
          Frame1(*this, "Frame1", Place{0, 0, 3000, 2000}),
          Label1(Frame1, "Label1", Place{120, 240, 1500, 255}, "inside"),
          Label2(*this, "Label2", Place{120, 2400, 1500, 255}, "hidden") {
        Label2.setVisible(false);
    }
    void Form_resize() override { ++resizes; }
    bool mappedBeforeItsControls;
    Frame Frame1;
    Label Label1;
    Label Label2;
    int resizes = 0;
};

// Whether an image has a pixel of about this colour.
bool Shows(const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The three channel differences are added and must stay below 60; alpha is ignored.
            // Against pure red, (240, 20, 20) differs by 15 + 20 + 20 = 55 and matches, while
            // (235, 20, 20) reaches 60 and does not.
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) <
                60) {
                return true;
            }
        }
    }
    return false;
}

// The test framework builds a new fixture for each test, so files written in one are not seen by
// the next. Forms are locals of the test body and are gone before the desktop they refer to.
class Controls : public ::testing::Test {
protected:
    testing::FakeDesktop desktop;
};

// A form's controls go before its widgets do: a widget's signal arriving
// after its control has gone reaches nothing.
TEST_F(Controls, AWidgetsSignalsEndWithItsControl) {
    TestForm form(desktop);
    int clicks = 0;
    auto button = std::make_unique<CommandButton>(form, "Extra", Place{0, 0, 600, 300}, "X");
    button->Click = [&] { ++clicks; };
    auto* pushButton = static_cast<QPushButton*>(button->widget());
    pushButton->click();
    ASSERT_EQ(clicks, 1);
    auto combo = std::make_unique<ComboBox>(form, "Extra2", Place{0, 400, 600, 300});
    combo->AddItem("one");
    combo->Click = [&] { ++clicks; };
    auto* box = static_cast<QComboBox*>(combo->widget());
    button.reset();
    combo.reset();
    pushButton->click();
    emit box->activated(0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Controls, ImageTakesNaturalSizeUnlessStretched) {
    TestForm form(desktop);
    Image& image = form.Image1;
    image.setPicture(PictureOfPixels(40, 30));
    // 40 pixels at 15 twips make 600, and 30 make 450.
    EXPECT_FLOAT_EQ(image.Width(), 600);
    EXPECT_FLOAT_EQ(image.Height(), 450);
    image.setStretch(true);
    image.Move(0, 0, 100, 100);
    image.setPicture(PictureOfPixels(179, 36));
    EXPECT_FLOAT_EQ(image.Width(), 100) << "stretched: the control keeps its size";
    // Turning stretch off resizes the control at once from the picture it already holds: 179
    // pixels times 15 is 2685, with no new setPicture call.
    image.setStretch(false);
    EXPECT_FLOAT_EQ(image.Width(), 2685) << "stretch off: the natural size again";
    image.setPicture(nullptr);
    EXPECT_FLOAT_EQ(image.Width(), 2685) << "an empty picture leaves the size alone";
}

TEST_F(Controls, PictureBoxInnerSizeIsWithoutItsBorder) {
    TestForm form(desktop);
    // The border takes 2355 - 2295 = 60 twips from each dimension, which is 4 pixels for the two
    // opposite sides together.
    EXPECT_FLOAT_EQ(form.Picture1.ScaleWidth(), 2295);
    EXPECT_FLOAT_EQ(form.Picture1.ScaleHeight(), 2295);
}

TEST(EventTest, RefusesASecondHandlerUntilTheFirstIsDetached) {
    Event event;
    std::vector<int> ran;
    event = [&] { ran.push_back(1); };
    // The assignment throws before it touches the stored handler, so the failed attempt leaves the
    // first one attached.
    EXPECT_THROW(
        event = [&] { ran.push_back(2); }, std::logic_error);
    event.Raise();
    EXPECT_EQ(ran, std::vector<int>{1}) << "the first handler stays";
    // nullptr becomes an empty std::function, which passes the one-handler check and clears the
    // stored one.
    event = nullptr;
    EXPECT_FALSE(event.HasHandler());
    event = [&] { ran.push_back(3); };
    event.Raise();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST_F(Controls, ComboTextRaisesClickEveryTimeAndRefusesOtherTexts) {
    TestForm form(desktop);
    form.Combo1.AddItem("one");
    form.Combo1.AddItem("two");
    int clicks = 0;
    QString seen;
    form.Combo1.Click = [&] {
        ++clicks;
        seen = form.Combo1.Text();
    };
    form.Combo1.setText("two");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(seen, "two") << "the handler already sees the new text";
    // Setting the text it already has must still count as a click; Qt's own index-changed signal
    // would stay silent here.
    form.Combo1.setText("two");
    EXPECT_EQ(clicks, 2);
    EXPECT_THROW(form.Combo1.setText("three"), Error);
    EXPECT_EQ(form.Combo1.Text(), "two");
}

TEST_F(Controls, FileListMarksKeepEarlierMarks) {
    desktop.write("C:\\a.bmp", "x");
    desktop.write("C:\\b.bmp", "x");
    desktop.write("C:\\c.bmp", "x");
    TestForm form(desktop);
    form.File1.setPattern("*.bmp");
    ASSERT_EQ(form.File1.ListCount(), 3);
    form.File1.setSelected(0, true);
    form.File1.setSelected(2, true);
    EXPECT_TRUE(form.File1.Selected(0));
    EXPECT_FALSE(form.File1.Selected(1));
    EXPECT_TRUE(form.File1.Selected(2));
    // With three entries the valid indexes are 0 to 2, so 3 and -1 lie just outside either end.
    EXPECT_THROW(form.File1.Selected(3), Error);
    EXPECT_THROW(form.File1.setSelected(-1, true), Error);
    form.File1.Refresh();
    EXPECT_FALSE(form.File1.Selected(0)) << "a fresh read starts unmarked";
}

TEST_F(Controls, FileListOfAMissingFolderFailsAndKeepsItsList) {
    desktop.write("C:\\Pics\\a.bmp", "x");
    TestForm form(desktop);
    form.File1.setPath("C:\\Pics");
    // A failed change of folder must leave the path and the entries as they were, so that the two
    // still belong together.
    EXPECT_THROW(form.File1.setPath("C:\\Nowhere"), Error);
    EXPECT_EQ(form.File1.Path(), "C:\\Pics");
    EXPECT_EQ(form.File1.ListCount(), 1);
}

class ListsForm : public Form {
public:
    explicit ListsForm(testing::FakeDesktop& desktop)
        : Form("ListsForm", TestDesign()),
          Dir1(*this, "Dir1", Place{120, 240, 2355, 2115}, desktop.files),
          File1(*this, "File1", Place{2640, 240, 2850, 2235}, desktop.files, false) {}
    DirListBox Dir1;
    FileListBox File1;
};

// Lists read their start folder only when it is needed; a list shown before
// anything asked for its entries still shows them.
TEST_F(Controls, ListsShowTheirStartFolderWhenFirstShown) {
    desktop.write("C:\\a.bmp", "x");
    desktop.write("C:\\b.gif", "x");
    desktop.mkdir("C:\\Sub");
    ListsForm form(desktop);
    form.finishDesign();
    form.Show();
    // The row count comes from Qt's model, because asking ListCount first could itself cause the
    // read and hide a list that was shown empty. No pattern is set, so both files count, and the
    // folder Sub does not.
    EXPECT_EQ(static_cast<QListView*>(form.File1.widget())->model()->rowCount(), 2);
    auto* tree = static_cast<QTreeWidget*>(form.Dir1.widget());
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "Sub");
    EXPECT_EQ(form.File1.ListCount(), 2);
}

TEST_F(Controls, FormInstanceLoadsOnceAndUnloadsToItsDesign) {
    FormInstance<TestForm> instance([this] { return std::make_unique<TestForm>(desktop); });
    instance.Show();
    TestForm* first = instance.get();
    first->setCaption("changed");
    instance.Show();
    EXPECT_EQ(instance.get(), first) << "a second show brings the same window forward";
    EXPECT_EQ(first->loads, 1);
    instance.Unload();
    EXPECT_FALSE(instance.Loaded());
    // Unload has already given up the form, but its deletion is queued; it runs here, after which
    // `first` must not be used.
    QCoreApplication::processEvents();
    instance.Show();
    EXPECT_EQ(instance.get()->Caption(), "Test") << "a fresh load has the design caption";
    EXPECT_EQ(instance.get()->loads, 1);
}

TEST_F(Controls, CaptionsShowAsWritten) {
    TestForm form(desktop);
    form.Show();
    form.setCaption("Quorvane Preview by Dervin - x[*]y.bmp");
    EXPECT_EQ(form.Caption(), "Quorvane Preview by Dervin - x[*]y.bmp");
    // The native window exists only once the form has been shown. setCaption passes "x[*][*]y" to
    // Qt, which turns the doubled mark back into a plain "[*]" in the title, while Caption returns
    // the text as given.
    ASSERT_NE(form.widget()->windowHandle(), nullptr);
    EXPECT_EQ(form.widget()->windowHandle()->title(), "Quorvane Preview by Dervin - x[*]y.bmp");
}

TEST_F(Controls, UnloadingTheLastWindowEndsTheProgram) {
    FormInstance<TestForm> instance([this] { return std::make_unique<TestForm>(desktop); });
    instance.Show();
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    // The toolkit ends the program only from its running event loop.
    QTimer::singleShot(0, [&] { instance.Unload(); });
    // If the last window does not end the loop, this ends it after five seconds with code 1, so
    // the test fails instead of hanging.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(lastClosed.count(), 1);
    // Runs the form's queued deletion if the loop ended before reaching it, while the desktop
    // still exists.
    QCoreApplication::processEvents();
}

TEST_F(Controls, ClosingTheWindowUnloadsIt) {
    FormInstance<TestForm> instance([this] { return std::make_unique<TestForm>(desktop); });
    instance.Show();
    // The close event calls onClose, which FormInstance set to Unload, so the instance is empty
    // when close returns. The form itself must outlive this call, as its window is still handling
    // the event.
    instance.get()->widget()->close();
    EXPECT_FALSE(instance.Loaded());
    QCoreApplication::processEvents();
}

// A window asked for again (a later start, a second click on its button) comes back from the task bar.
TEST_F(Controls, ShowingAMinimizedWindowRestoresIt) {
    TestForm form(desktop);
    form.Show();
    form.widget()->setWindowState(Qt::WindowMinimized);
    form.Show();
    EXPECT_FALSE(form.widget()->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(form.widget()->isVisible());
}

TEST_F(Controls, APressThatHitsNoEntryKeepsTheSelection) {
    desktop.write("C:\\a.bmp", "x");
    desktop.mkdir("C:\\Sub");
    TestForm form(desktop);
    form.Show();
    form.Files.setPattern("*.bmp");
    int clicks = 0;
    form.Files.Click = [&] { ++clicks; };
    testing::ClickFileEntry(form.Files, "a.bmp");
    testing::ClickEmptyAreaOf(form.Files);
    EXPECT_EQ(form.Files.FileName(), "a.bmp");
    EXPECT_EQ(clicks, 1) << "the press below the entries is no click";

    auto* tree = static_cast<QTreeWidget*>(form.Dir1.widget());
    // The items are compared by pointer, so the press must neither clear the selection nor rebuild
    // the tree.
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    testing::ClickEmptyAreaOf(form.Dir1);
    EXPECT_EQ(tree->selectedItems(), selected);
}

// Names that differ only past the list's edge can be read whole.
TEST_F(Controls, AFileNameTheListCutsIsItsEntrysToolTip) {
    const QString cut = "a picture whose long name the list cuts somewhere before its end, one.bmp";
    desktop.write("C:\\short.bmp", "x");
    desktop.write("C:\\" + cut, "x");
    TestForm form(desktop);
    form.Show();
    form.Files.setPattern("*.bmp");
    auto* view = static_cast<QListView*>(form.Files.widget());
    const auto toolTipAt = [view](const QString& name) {
        const QModelIndexList found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, name);
        EXPECT_EQ(found.size(), 1);
        const QPoint at = view->visualRect(found.value(0)).center();
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(toolTipAt("short.bmp"), "") << "a name shown whole needs none";
    EXPECT_EQ(toolTipAt(cut), cut);
}

TEST_F(Controls, EnterOnAFocusedButtonIsAClickAndNoButtonIsTheDefault) {
    TestForm form(desktop);
    form.Show();
    int clicks = 0;
    form.Command1.Click = [&] { ++clicks; };
    auto* button = static_cast<QPushButton*>(form.Command1.widget());
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        const int before = clicks;
        QTest::keyClick(button, key);
        EXPECT_EQ(clicks, before + 1) << "key " << key;
    }
    // With both flags off, the Return and Enter clicks counted above cannot come from Qt's
    // default-button handling.
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());
}

TEST_F(Controls, TheFocusFrameShowsFromTheStart) {
    TestForm form(desktop);
    form.Show();
    // finishDesign has not run, so Show has no tab order from which to pick a first control; the
    // button is given the focus by hand.
    form.Command1.SetFocus();
    QStyleOptionButton option;
    option.initFrom(form.Command1.widget());
    EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange) << "styles draw the focus frame only with this state";
}

// What is built into a window mapped as it was made shows, all together, with
// its Show, and what was hidden meanwhile stays hidden; its resize handler runs
// then, as the resize at the map came before the form existed.
TEST_F(Controls, AWindowMappedAsItIsMadeShowsItsControlsWithItsShow) {
    MappedAtOnce form;
    EXPECT_TRUE(form.mappedBeforeItsControls);
    EXPECT_FALSE(form.Frame1.widget()->isVisible());
    EXPECT_FALSE(form.Label1.widget()->isVisible());
    EXPECT_EQ(form.resizes, 0);
    form.Show();
    EXPECT_TRUE(form.Frame1.widget()->isVisible());
    EXPECT_TRUE(form.Label1.widget()->isVisible());
    EXPECT_FALSE(form.Label2.widget()->isVisible());
    EXPECT_FALSE(form.Label2.Visible());
    EXPECT_EQ(form.resizes, 1);
    form.Show();
    EXPECT_EQ(form.resizes, 1) << "a second Show only brings the window forward";
    form.Label2.setVisible(true);
    EXPECT_TRUE(form.Label2.widget()->isVisible());
}

// Work put off until the first frame runs once a window has painted, and only then.
TEST_F(Controls, WorkAfterTheFirstFrameWaitsForAWindowToPaint) {
    int runs = 0;
    AfterFirstFrame([&] { ++runs; });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "no window has painted yet";
    TestForm form(desktop);
    form.Show();
    // The paint arrives through the event loop and the work waits one more turn after it, so the
    // count is polled rather than read once.
    QTRY_COMPARE(runs, 1);
    // A second paint must not run the work again: the watch removed its event filter at the first
    // one.
    form.widget()->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

// A frame draws its outline by hand, as the style would: a darker line one pixel
// in from its left edge and along its bottom, the top one below the caption's
// line, and a face no darker than the faintest shade.
TEST_F(Controls, AFrameDrawsItsOutlineBelowItsCaption) {
    TestForm form(desktop);
    Frame frame(form, "Frame1", Place{0, 0, 1500, 1500}, "To");
    form.Show();
    const QImage shot = frame.widget()->grab().toImage();
    const int face = frame.widget()->palette().color(QPalette::Window).lightness();
    // Measures how far a pixel falls below the face colour in lightness: 0 is the face itself, and
    // a larger value is darker.
    const auto darkness = [&](int x, int y) { return face - shot.pixelColor(x, y).lightness(); };
    const int middle = shot.width() / 2;
    // Walks down the middle column to the first pixel at least 10 darker than the face. Caption
    // text reaching that column would stop the walk too early.
    int top = 0;
    while (top < shot.height() && darkness(middle, top) < 10) ++top;
    EXPECT_GT(top, frame.widget()->fontMetrics().height()) << "the outline runs clear of the caption";
    EXPECT_GE(darkness(1, shot.height() / 2), 10);
    EXPECT_EQ(darkness(0, shot.height() / 2), 0);
    EXPECT_GE(darkness(middle, shot.height() - 1), 10);
    EXPECT_LE(darkness(middle, shot.height() / 2), 3);
}

TEST_F(Controls, TextsThatLookLikeMarkupShowAsWritten) {
    TestForm form(desktop);
    form.Show();
    // Read as markup, this would draw large red letters; drawn as written, it contains no red,
    // which is what the pixel search tells apart.
    const QString markup = "x<font size=7 color=#ff0000>BIG";
    form.Label1.setCaption(markup);
    EXPECT_EQ(form.Label1.Caption(), markup);
    EXPECT_FALSE(Shows(form.Label1.widget()->grab().toImage(), Qt::red)) << "the label drew its caption as markup";

    form.Command1.setToolTipText("a<b>bold<");
    EXPECT_EQ(form.Command1.ToolTipText(), "a<b>bold<");
    QTextDocument toolTip;
    // The widget holds an escaped form of the text, so reading it as HTML must give back the
    // original. Unescaped, the "<b>" would vanish as a tag.
    toolTip.setHtml(form.Command1.widget()->toolTip());
    EXPECT_EQ(toolTip.toPlainText(), "a<b>bold<");

    QImage box;
    // Show blocks until the box is closed, so the grab is scheduled beforehand and runs inside the
    // box's own event loop; accept then lets Show return.
    QTimer::singleShot(0, [&] {
        if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box = shown->grab().toImage();
            shown->accept();
        }
    });
    QtMessageBoxService().Show(markup, vbOKOnly, "Title");
    // A null image has no pixels, so the search for red would find nothing and the next check
    // would pass without a box having been seen.
    ASSERT_FALSE(box.isNull());
    EXPECT_FALSE(Shows(box, Qt::red)) << "the message box drew its text as markup";
}

}  // namespace
}  // namespace platform
