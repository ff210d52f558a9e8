#include "fullscreen/full_screen.h"

#include "main_window/form1_test_support.h"
#include "platform/core/memory.h"
#include "platform/core/twips.h"
#include "platform/ui/testing/user_input.h"

#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <memory>
#include <vector>

namespace fullscreen {
namespace {

using platform::testing::Click;
using platform::testing::ClickFileEntry;

// A picture whose every pixel differs from its neighbours, so that any
// scaling, blurring or shift shows.
QImage Checkerboard(int width, int height) {
    // RGB32 is also the format the grabs are converted to. QImage counts images of different
    // formats as unequal, even where the colours match.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // The parity of x + y picks the colour: (0, 0) is red, (1, 0) and (0, 1) are white.
        // Neither colour is black, so a picture pixel cannot be mistaken for the background.
        for (int x = 0; x < width; ++x) image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(200, 40, 40));
    }
    return image;
}

// BMP is written without loss, so the pixels read back can be compared exactly with the ones
// drawn.
QByteArray BmpOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The place of the viewer's picture in the box's pixels.
QRectF PixelPlace(const platform::Image& image) {
    // Controls keep their place in twips, 15 to the pixel: a Left of 1200 becomes 80.
    const float k = platform::kTwipsPerPixel;
    return {image.Left() / k, image.Top() / k, image.Width() / k, image.Height() / k};
}

class FullScreenView : public main_window::testing::MainWindowTest {
protected:
    FullScreenView() {
        platform::ReadMemoryFrom([this] { return memory; });
    }
    ~FullScreenView() override { platform::ReadMemoryFrom({}); }
    void SetUp() override {
        desktop.mkdir("C:\\Pics");
        desktop.drives.setCurrentFolder("C:\\Pics");
    }
    void Open() {
        Start();
        full = std::make_unique<FullScreen>(*form);
    }
    void Preview(const QString& name) { ClickFileEntry(form->File1, name); }
    Form2* viewer() const { return full->Viewer(); }
    // Closes the viewer by a click and lets its deferred deletion happen.
    void CloseBy(platform::Control& control) {
        Click(control);
        QCoreApplication::processEvents();
    }

    std::optional<std::int64_t> memory = std::int64_t{8} << 30;  // what the system has left
    // Its destructor clears the handlers on the form, so it must go before the form does. As a
    // member of the derived fixture it is destroyed ahead of the base fixture's members.
    std::unique_ptr<FullScreen> full;
};

// The place is half the screen less half the picture: 640x480 fits as it is and lands at 400 - 320
// = 80 and 300 - 240 = 60. A 1000x2000 picture is limited by its height, 600 / 2000 = 0.3, which
// makes it 300 wide with its left at 400 - 150 = 250. An odd size such as 301x201 gives a half
// pixel, 249.5, kept by the control and rounded to 250 by the widget.
TEST_F(FullScreenView, FitsAndCentresOnTheScreen) {
    const struct {
        int width, height;
        QRectF place;
        bool stretched;
        QRect onScreen;
    } cases[] = {
        {640, 480, {80, 60, 640, 480}, false, {80, 60, 640, 480}},
        {1600, 1200, {0, 0, 800, 600}, true, {0, 0, 800, 600}},
        {1000, 2000, {250, 0, 300, 600}, true, {250, 0, 300, 600}},
        {800, 300, {0, 150, 800, 300}, false, {0, 150, 800, 300}},
        {400, 600, {200, 0, 400, 600}, false, {200, 0, 400, 600}},
        {301, 201, {249.5, 199.5, 301, 201}, false, {250, 200, 301, 201}},
    };
    // The files are written before the form starts, so its file list has them from the first read.
    for (const auto& c : cases) {
        desktop.write(QString("C:\\Pics\\%1x%2.bmp").arg(c.width).arg(c.height),
                      main_window::testing::Bmp(c.width, c.height));
    }
    Open();
    for (const auto& c : cases) {
        const QString name = QString("%1x%2.bmp").arg(c.width).arg(c.height);
        Preview(name);
        Click(form->Image1);
        ASSERT_NE(viewer(), nullptr) << name.toStdString();
        const platform::Image& image = viewer()->Image1;
        const QRectF place = PixelPlace(image);
        EXPECT_FLOAT_EQ(place.left(), c.place.left()) << name.toStdString();
        EXPECT_FLOAT_EQ(place.top(), c.place.top()) << name.toStdString();
        EXPECT_FLOAT_EQ(place.width(), c.place.width()) << name.toStdString();
        EXPECT_FLOAT_EQ(place.height(), c.place.height()) << name.toStdString();
        EXPECT_EQ(image.Stretch(), c.stretched) << name.toStdString();
        EXPECT_TRUE(image.Visible()) << name.toStdString();
        EXPECT_EQ(image.widget()->geometry(), c.onScreen) << name.toStdString();
        // The reference taken above points into the viewer and must not be used after this close.
        // The next case then opens a new viewer.
        CloseBy(viewer()->Image1);
        EXPECT_EQ(viewer(), nullptr) << "a click on the picture closes the viewer";
    }
    EXPECT_TRUE(desktop.messages.shown.empty());
}

// On a desk of two screens the viewer covers the one the main window is on,
// not the one it last opened on, and fits the picture to that screen.
TEST_F(FullScreenView, CoversTheScreenTheMainWindowIsOn) {
    desktop.write("C:\\Pics\\big.bmp", main_window::testing::Bmp(2048, 1536));
    Open();
    Preview("big.bmp");
    const struct {
        QSize screen;
        QRectF place;
    } screens[] = {
        {{1024, 768}, {0, 0, 1024, 768}},
        {{800, 600}, {0, 0, 800, 600}},
        {{1920, 1080}, {240, 0, 1440, 1080}},
    };
    for (const auto& s : screens) {
        desktop.screen.put(*form, s.screen);
        Click(form->Image1);
        ASSERT_NE(viewer(), nullptr);
        const std::string on = QString("%1x%2").arg(s.screen.width()).arg(s.screen.height()).toStdString();
        EXPECT_EQ(QSizeF(viewer()->Width(), viewer()->Height()), QSizeF(s.screen * 15)) << on;
        EXPECT_EQ(QSizeF(viewer()->Picture1.ScaleWidth(), viewer()->Picture1.ScaleHeight()), QSizeF(s.screen)) << on;
        EXPECT_EQ(PixelPlace(viewer()->Image1), s.place) << on;
    }
}

// Once the preview is shown its picture is drawn at the screen's size off the
// GUI thread, so the click only shows it: pixel for pixel, with no rendering.
TEST_F(FullScreenView, ShowsThePreviewedPictureSharpAtOnceFromItsPreparation) {
    const QImage picture = Checkerboard(64, 48);
    desktop.write("C:\\Pics\\board.bmp", BmpOf(picture));
    Open();
    Preview("board.bmp");
    EXPECT_TRUE(full->Prepared("C:\\Pics\\board.bmp"));
    desktop.work.Hold();
    Click(form->Image1);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_EQ(viewer()->Image1.Picture()->naturalTwips(), form->Image1.Picture()->naturalTwips());

    const QImage shot = viewer()->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(desktop.work.Waiting(), 0) << "nothing to render: the drawing was made ahead";
    ASSERT_EQ(shot.size(), QSize(800, 600));
    EXPECT_EQ(shot.copy(368, 276, 64, 48), picture) << "pixel for pixel, centred";
    for (const QPoint black : {QPoint(0, 0), QPoint(367, 300), QPoint(432, 300), QPoint(400, 275), QPoint(799, 599)}) {
        EXPECT_EQ(shot.pixel(black), qRgb(0, 0, 0)) << black.x() << "," << black.y();
    }
    EXPECT_FALSE(full->Prepared("C:\\Pics\\board.bmp")) << "handed over, not held twice";
}

// A click before the preparation is done (held here, as a slow decode
// would be) shows the preview's drawing scaled up at once, renders nothing
// a second time, and shows the preparation's picture when it arrives.
TEST_F(FullScreenView, ShowsThePreviewsDrawingAtOnceThenThePreparedPicture) {
    const QImage picture = Checkerboard(640, 480);
    desktop.write("C:\\Pics\\board.bmp", BmpOf(picture));
    Open();
    desktop.work.Hold();
    Preview("board.bmp");
    ASSERT_TRUE(desktop.work.FinishOne());  // the preview; its preparation waits
    form->widget()->grab();
    ASSERT_EQ(desktop.work.Waiting(), 1);
    Click(form->Image1);
    ASSERT_NE(viewer(), nullptr);

    QImage shot = viewer()->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage placed = shot.copy(80, 60, 640, 480);
    EXPECT_NE(placed, picture) << "not yet sharp";
    for (const QPoint at : {QPoint(100, 100), QPoint(400, 300), QPoint(700, 500)}) {
        EXPECT_NE(shot.pixel(at), qRgb(0, 0, 0)) << "a picture at once, at " << at.x() << "," << at.y();
    }
    EXPECT_EQ(shot.pixel(40, 300), qRgb(0, 0, 0)) << "in the picture's place only";
    EXPECT_EQ(desktop.work.Waiting(), 1) << "the preparation under way, nothing more";

    desktop.work.Release();
    shot = viewer()->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.copy(80, 60, 640, 480), picture) << "then sharp, pixel for pixel";
}

TEST_F(FullScreenView, AClickDuringTheDecodeClosesTheViewerAndAbandonsIt) {
    desktop.write("C:\\Pics\\big.bmp", main_window::testing::Bmp(1600, 1200));
    Open();
    desktop.work.Hold();
    Preview("big.bmp");
    ASSERT_TRUE(desktop.work.FinishOne());
    form->widget()->grab();
    Click(form->Image1);
    viewer()->widget()->grab();
    ASSERT_EQ(desktop.work.Waiting(), 1);
    ASSERT_EQ(desktop.work.StopsRequested(), 0);
    CloseBy(viewer()->Picture1);
    EXPECT_EQ(viewer(), nullptr) << "closed without waiting";
    EXPECT_EQ(desktop.work.StopsRequested(), 1) << "the viewer's drawing is asked to stop";
    desktop.work.Release();  // it finishes anyway, and is dropped
    EXPECT_EQ(viewer(), nullptr);
}

TEST_F(FullScreenView, WithNothingPreviewedEveryWayInSaysSoInsteadOfABlackScreen) {
    SetSetting("Toolbar", "1");
    Open();
    const struct {
        const char* way;
        platform::Control& control;
    } ways[] = {{"the empty preview box", form->Picture1},
                {"the empty preview image", form->Image1},
                {"the toolbar button", form->Image3}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        desktop.messages.shown.clear();
        Click(way.control);
        EXPECT_EQ(viewer(), nullptr);
        ASSERT_EQ(desktop.messages.shown.size(), 1u);
        EXPECT_EQ(desktop.messages.shown[0].text, "No File Selected!");
        EXPECT_EQ(desktop.messages.shown[0].style, platform::vbOKOnly);
        EXPECT_EQ(desktop.messages.shown[0].title, "Quorvane Preview 1.0");
    }
}

TEST_F(FullScreenView, IsABorderlessBlackScreenNamedAfterThePictureThatAClickCloses) {
    desktop.write("C:\\Pics\\a b.bmp", main_window::testing::Bmp(40, 30));
    Open();
    Preview("a b.bmp");
    QTest::mouseClick(form->Picture1.widget(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_NE(viewer(), nullptr) << "the preview box opens the viewer";
    QWidget* window = viewer()->widget();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), QRect(0, 0, 800, 600));
    EXPECT_EQ(viewer()->Picture1.widget()->geometry(), QRect(0, 0, 800, 600));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(viewer()->Caption(), "Quorvane Preview - a b.bmp");
    EXPECT_EQ(window->windowTitle(), "Quorvane Preview - a b.bmp");
    const QImage shot = window->grab().toImage();
    for (const QPoint at : {QPoint(0, 0), QPoint(400, 200), QPoint(799, 599)}) EXPECT_EQ(shot.pixel(at), qRgb(0, 0, 0));

    CloseBy(viewer()->Picture1);
    EXPECT_EQ(viewer(), nullptr) << "a click on the background closes the viewer";
    EXPECT_TRUE(desktop.messages.shown.empty());
}

TEST_F(FullScreenView, ReopeningReusesTheWindowAndLaterPreviewsDoNotReachIt) {
    desktop.write("C:\\Pics\\big.bmp", main_window::testing::Bmp(1600, 1200));
    desktop.write("C:\\Pics\\small.bmp", main_window::testing::Bmp(100, 80));
    SetSetting("Toolbar", "1");
    Open();
    Preview("big.bmp");
    const platform::PicturePtr big = form->Image1.Picture();
    Click(form->Image1);
    Form2* first = viewer();
    ASSERT_NE(first, nullptr);

    Preview("small.bmp");
    ASSERT_NE(form->Image1.Picture(), big);
    EXPECT_EQ(first->Image1.Picture()->naturalTwips(), big->naturalTwips());
    EXPECT_EQ(PixelPlace(first->Image1), QRectF(0, 0, 800, 600));

    Click(form->Image3);
    EXPECT_EQ(viewer(), first) << "there is never more than one viewer";
    EXPECT_EQ(first->Image1.Picture()->naturalTwips(), QSizeF(1500, 1200));
    EXPECT_EQ(PixelPlace(first->Image1), QRectF(350, 260, 100, 80));
    EXPECT_FALSE(first->Image1.Stretch()) << "a picture that fits is never stretched";
}

TEST_F(FullScreenView, ToolbarButtonOpensOnlyWhileAFileIsPreviewed) {
    desktop.write("C:\\Pics\\a.bmp", main_window::testing::Bmp(40, 30));
    SetSetting("Toolbar", "1");
    Open();
    // Nothing is previewed, so Label4 is empty and Image3_Click shows the message without loading
    // a viewer.
    Click(form->Image3);
    EXPECT_EQ(viewer(), nullptr);
    ASSERT_EQ(desktop.messages.shown.size(), 1u);
    EXPECT_EQ(desktop.messages.shown[0].text, "No File Selected!");
    EXPECT_EQ(desktop.messages.shown[0].style, platform::vbOKOnly);
    // The call passes no title, so this is the default one.
    EXPECT_EQ(desktop.messages.shown[0].title, "Quorvane Preview 1.0");

    Preview("a.bmp");
    Click(form->Image3);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_EQ(PixelPlace(viewer()->Image1), QRectF(380, 285, 40, 30));
    // Still the one message from the first click: a successful opening adds none.
    EXPECT_EQ(desktop.messages.shown.size(), 1u);
}

TEST_F(FullScreenView, EscapeClosesTheViewerAndKeysOfNoCommandDoNothing) {
    desktop.write("C:\\Pics\\a.bmp", main_window::testing::Bmp(40, 30));
    Open();
    Preview("a.bmp");
    Click(form->Image1);
    ASSERT_NE(viewer(), nullptr);
    QTest::keyClick(viewer()->Picture1.widget(), Qt::Key_Q);
    QTest::keyClick(viewer()->Picture1.widget(), Qt::Key_Space);  // the only file listed: nothing to step to
    EXPECT_NE(viewer(), nullptr);
    QTest::keyClick(viewer()->Picture1.widget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer(), nullptr);
}

// Small pictures of one colour each, so a shot tells which is shown.
QByteArray Solid(QColor colour, int width = 40, int height = 30) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return BmpOf(image);
}

const QColor kColours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};

class Stepping : public FullScreenView {
protected:
    // a.bmp to e.bmp, each of its own colour.
    void WriteFiles(const QStringList& names) {
        for (int i = 0; i < names.size(); ++i) desktop.write("C:\\Pics\\" + names[i], Solid(kColours[i % 5]));
    }
    void OpenOn(const QString& name) {
        Preview(name);
        Click(form->Image1);
        ASSERT_NE(viewer(), nullptr);
    }
    QRgb Centre() const { return viewer()->widget()->grab().toImage().pixel(400, 300); }
    void Key(int key) { QTest::keyClick(viewer()->Picture1.widget(), static_cast<Qt::Key>(key)); }
    void Wheel(int angle, Qt::KeyboardModifiers modifiers = {}) {
        QWheelEvent event(QPointF(400, 300), QPointF(400, 300), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewer()->Picture1.widget(), &event);
    }
};

// The keys and the wheel step through File1 as listed, stay at either end,
// and the main window's selection and preview follow each step.
TEST_F(Stepping, KeysAndTheWheelStepThroughTheListAndTheSelectionFollows) {
    WriteFiles({"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"});
    Open();
    OpenOn("b.bmp");
    const struct {
        const char* input;
        std::function<void()> act;
        const char* shown;
    } steps[] = {
        {"Right", [&] { Key(Qt::Key_Right); }, "c.bmp"},
        {"Down", [&] { Key(Qt::Key_Down); }, "d.bmp"},
        {"Page Down", [&] { Key(Qt::Key_PageDown); }, "e.bmp"},
        {"Space at the end", [&] { Key(Qt::Key_Space); }, "e.bmp"},
        {"Left", [&] { Key(Qt::Key_Left); }, "d.bmp"},
        {"Up", [&] { Key(Qt::Key_Up); }, "c.bmp"},
        {"Page Up", [&] { Key(Qt::Key_PageUp); }, "b.bmp"},
        {"Backspace", [&] { Key(Qt::Key_Backspace); }, "a.bmp"},
        {"Backspace at the start", [&] { Key(Qt::Key_Backspace); }, "a.bmp"},
        {"End", [&] { Key(Qt::Key_End); }, "e.bmp"},
        {"Home", [&] { Key(Qt::Key_Home); }, "a.bmp"},
        {"the wheel towards the user", [&] { Wheel(-120); }, "b.bmp"},
        {"two notches at once", [&] { Wheel(-240); }, "d.bmp"},
        {"half a notch", [&] { Wheel(60); }, "d.bmp"},
        {"the other half, away from the user", [&] { Wheel(60); }, "c.bmp"},
        {"Space", [&] { Key(Qt::Key_Space); }, "d.bmp"},
    };
    for (const auto& step : steps) {
        step.act();
        const int index = static_cast<int>(QString(step.shown).at(0).unicode() - 'a');
        EXPECT_EQ(form->File1.FileName(), step.shown) << step.input;
        EXPECT_EQ(Centre(), kColours[index].rgb()) << step.input;
        EXPECT_FALSE(form->Label4.Caption().isEmpty()) << step.input << ": previewed";
    }
    EXPECT_TRUE(desktop.messages.shown.empty());
    Key(Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer(), nullptr);
    EXPECT_EQ(form->File1.FileName(), "d.bmp") << "the view closes onto the last picture seen";
    EXPECT_EQ(form->Caption(), "Quorvane Preview by Dervin - d.bmp");
}

TEST_F(Stepping, StepsGoThroughTheFilesTheFilterLists) {
    WriteFiles({"a.bmp", "b.jpg", "c.bmp", "d.gif"});
    Open();
    platform::testing::PickEntry(form->Combo1, "*.bmp");
    OpenOn("a.bmp");
    Key(Qt::Key_Right);
    EXPECT_EQ(form->File1.FileName(), "c.bmp");
    EXPECT_EQ(Centre(), kColours[2].rgb());
    Key(Qt::Key_End);
    EXPECT_EQ(form->File1.FileName(), "c.bmp") << "the last file the filter lists";
}

// A picture that fails on the way takes the preview's recovery, as a click
// on it would (the message, the filter reset, the folder read again); the
// picture shown stays, and the step after it goes on from it.
TEST_F(Stepping, AFailedPictureOnTheWayShowsTheMessageAndTheNextStepGoesOn) {
    WriteFiles({"a.bmp"});
    desktop.write("C:\\Pics\\broken.bmp", "not a picture");
    desktop.write("C:\\Pics\\c.bmp", Solid(kColours[2]));
    Open();
    OpenOn("a.bmp");
    Key(Qt::Key_Right);
    EXPECT_EQ(desktop.messages.texts(),
              QStringList{"This File Type is not supported yet in this version or the file is not accessible!\n"
                          "broken.bmp: not a kind of picture this program reads."});
    EXPECT_EQ(form->Combo1.Text(), "ALL Readable Format");
    EXPECT_EQ(Centre(), kColours[0].rgb()) << "a.bmp stays: never an empty screen";
    Key(Qt::Key_Right);
    EXPECT_EQ(form->File1.FileName(), "c.bmp");
    EXPECT_EQ(Centre(), kColours[2].rgb());
    EXPECT_EQ(desktop.messages.shown.size(), 1u);
}

// The neighbours are prepared at the screen's size while a picture is shown:
// a step to one shows it at once, with nothing to render; a step to one not
// yet prepared keeps the picture shown until the new one arrives.
TEST_F(Stepping, NeighboursArePreparedAheadAndAStepToOneShowsItAtOnce) {
    WriteFiles({"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"});
    Open();
    OpenOn("b.bmp");
    EXPECT_TRUE(full->Prepared("C:\\Pics\\a.bmp"));
    EXPECT_TRUE(full->Prepared("C:\\Pics\\c.bmp"));
    EXPECT_FALSE(full->Prepared("C:\\Pics\\d.bmp")) << "two at most";

    desktop.work.Hold();
    Key(Qt::Key_Right);
    EXPECT_EQ(Centre(), kColours[2].rgb()) << "c at once, while all other work waits";
    EXPECT_FALSE(full->Prepared("C:\\Pics\\a.bmp")) << "no longer a neighbour: dropped";

    Key(Qt::Key_Right);  // d is still being prepared
    EXPECT_EQ(Centre(), kColours[2].rgb()) << "c stays until d can be drawn";
    desktop.work.Release();
    EXPECT_EQ(Centre(), kColours[3].rgb());
    EXPECT_EQ(form->File1.FileName(), "d.bmp");
    EXPECT_TRUE(full->Prepared("C:\\Pics\\c.bmp") && full->Prepared("C:\\Pics\\e.bmp"));
}

// While memory is short nothing is drawn ahead on a guess: neither the
// previewed file nor the neighbours; the file stepped to still is, and shows.
TEST_F(Stepping, WhileMemoryIsShortOnlyTheFileSteppedToIsDrawnAhead) {
    WriteFiles({"a.bmp", "b.bmp", "c.bmp"});
    memory = std::int64_t{100} << 20;
    Open();
    Preview("b.bmp");
    EXPECT_FALSE(full->Prepared("C:\\Pics\\b.bmp"));
    Click(form->Image1);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_EQ(Centre(), kColours[1].rgb()) << "drawn by the viewer itself";
    EXPECT_FALSE(full->Prepared("C:\\Pics\\a.bmp") || full->Prepared("C:\\Pics\\c.bmp"));
    Key(Qt::Key_Right);
    EXPECT_EQ(Centre(), kColours[2].rgb());
    EXPECT_FALSE(full->Prepared("C:\\Pics\\b.bmp"));
    memory.reset();  // the system no longer says: nothing is taken as short
    Key(Qt::Key_Left);
    EXPECT_TRUE(full->Prepared("C:\\Pics\\a.bmp") && full->Prepared("C:\\Pics\\c.bmp"));
}

// `1` shows a picture pixel per screen pixel about the pointer, `+` and `-`
// zoom by steps (back to the fit when they get there), `0` fits again;
// dragging pans within the picture's bounds, and only a click closes.
TEST_F(Stepping, ZoomLevelsAndPanBounds) {
    desktop.write("C:\\Pics\\big.bmp", BmpOf(Checkerboard(1600, 1200)));
    Open();
    OpenOn("big.bmp");
    const struct {
        int key;
        QRectF place;
    } zooms[] = {
        {Qt::Key_1, {-400, -300, 1600, 1200}},  // about the centre, where the pointer is taken to be
        {Qt::Key_Plus, {-600, -450, 2000, 1500}},
        {Qt::Key_Minus, {-400, -300, 1600, 1200}},
        {Qt::Key_Minus, {-240, -180, 1280, 960}},
        {Qt::Key_Minus, {-112, -84, 1024, 768}},
        {Qt::Key_Minus, {-9.6, -7.2, 819.2, 614.4}},
        {Qt::Key_Minus, {0, 0, 800, 600}},  // 0.41 is less than the fit's 0.5: fitted
        {Qt::Key_Equal, {-100, -75, 1000, 750}},
        {Qt::Key_0, {0, 0, 800, 600}},
    };
    for (const auto& zoom : zooms) {
        Key(zoom.key);
        const QRectF place = PixelPlace(viewer()->Image1);
        EXPECT_NEAR(place.left(), zoom.place.left(), 0.01) << zoom.key;
        EXPECT_NEAR(place.top(), zoom.place.top(), 0.01) << zoom.key;
        EXPECT_NEAR(place.width(), zoom.place.width(), 0.01) << zoom.key;
        EXPECT_NEAR(place.height(), zoom.place.height(), 0.01) << zoom.key;
    }
    EXPECT_EQ(viewer()->widget()->grab().toImage().pixel(400, 300) == qRgb(0, 0, 0), false);

    Key(Qt::Key_1);
    QWidget* image = viewer()->Image1.widget();
    // Each point in the picture's own place at the time, as the mouse gives it.
    const auto local = [&](QPoint inWindow) { return image->mapFrom(viewer()->widget(), inWindow); };
    const auto drag = [&](QPoint by) {
        const QPoint from(400, 300);
        QTest::mousePress(image, Qt::LeftButton, {}, local(from));
        QTest::mouseMove(image, local(from + by / 2));
        QTest::mouseMove(image, local(from + by));
        QTest::mouseRelease(image, Qt::LeftButton, {}, local(from + by));
    };
    const struct {
        QPoint by;
        QPointF topLeft;
    } pans[] = {
        {{100, 50}, {-300, -250}},
        {{1000, 1000}, {0, 0}},          // the picture's corner stops at the screen's
        {{-5000, -5000}, {-800, -600}},  // and the far corner at the far one
    };
    for (const auto& pan : pans) {
        drag(pan.by);
        ASSERT_NE(viewer(), nullptr) << "a drag does not close the viewer";
        EXPECT_EQ(PixelPlace(viewer()->Image1).topLeft(), pan.topLeft) << pan.by.x();
    }
    Wheel(120, Qt::ControlModifier);
    EXPECT_EQ(PixelPlace(viewer()->Image1).size(), QSizeF(2000, 1500)) << "Control and the wheel zoom in";
    Wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(PixelPlace(viewer()->Image1).size(), QSizeF(1600, 1200));
    EXPECT_EQ(form->File1.FileName(), "big.bmp") << "and do not step";
    CloseBy(viewer()->Image1);
    EXPECT_EQ(viewer(), nullptr) << "a click without a drag closes the viewer";
}

// A small picture fits at its own size; the zoom enlarges it smoothly, and
// from 400 % its pixels are squares.
TEST_F(Stepping, ASmallPictureFitsAtItsOwnSizeAndZoomsToSquarePixels) {
    desktop.write("C:\\Pics\\icon.bmp", BmpOf(Checkerboard(40, 30)));
    Open();
    OpenOn("icon.bmp");
    EXPECT_EQ(PixelPlace(viewer()->Image1), QRectF(380, 285, 40, 30));
    Key(Qt::Key_Plus);
    EXPECT_EQ(PixelPlace(viewer()->Image1), QRectF(375, 281.25, 50, 37.5)) << "centred: smaller than the screen";
    EXPECT_FALSE(viewer()->Image1.SquarePixels());
    for (int i = 0; i < 6; ++i) Key(Qt::Key_Plus);  // 1.25 ^ 7 = 4.77
    EXPECT_TRUE(viewer()->Image1.SquarePixels());
    const QImage shot = viewer()->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect place = viewer()->Image1.widget()->geometry();
    const QPoint inside = place.topLeft() + QPoint(1, 1);
    EXPECT_EQ(shot.pixel(inside), shot.pixel(inside + QPoint(2, 2))) << "a square of one pixel's colour";
    Key(Qt::Key_0);
    EXPECT_EQ(PixelPlace(viewer()->Image1), QRectF(380, 285, 40, 30));
}

}  // namespace
}  // namespace fullscreen
