#include "fullscreen/full_screen.h"

#include "main_window/form1_test_support.h"
#include "platform/core/twips.h"
#include "platform/ui/testing/user_input.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTest>
#include <QWidget>

#include <memory>

namespace fullscreen {
namespace {

using platform::testing::Click;
using platform::testing::ClickFileEntry;

// A picture whose every pixel differs from its neighbours, so that any
// scaling, blurring or shift shows.
QImage Checkerboard(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(200, 40, 40));
    }
    return image;
}

QByteArray BmpOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The place of the viewer's picture in the box's pixels.
QRectF PixelPlace(const platform::Image& image) {
    const float k = platform::kTwipsPerPixel;
    return {image.Left() / k, image.Top() / k, image.Width() / k, image.Height() / k};
}

class FullScreenView : public main_window::testing::MainWindowTest {
protected:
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

    std::unique_ptr<FullScreen> full;
};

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
        CloseBy(viewer()->Image1);
        EXPECT_EQ(viewer(), nullptr) << "a click on the picture closes the viewer";
    }
    EXPECT_TRUE(desktop.messages.shown.empty());
}

TEST_F(FullScreenView, ShowsThePictureSharpAtItsOwnSizeOnBlack) {
    const QImage picture = Checkerboard(64, 48);
    desktop.write("C:\\Pics\\board.bmp", BmpOf(picture));
    Open();
    Preview("board.bmp");
    Click(form->Image1);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_EQ(viewer()->Image1.Picture(), form->Image1.Picture()) << "the very picture of the preview is shared";

    const QImage shot = viewer()->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(800, 600));
    EXPECT_EQ(shot.copy(368, 276, 64, 48), picture) << "pixel for pixel, centred";
    for (const QPoint black : {QPoint(0, 0), QPoint(367, 300), QPoint(432, 300), QPoint(400, 275), QPoint(799, 599)}) {
        EXPECT_EQ(shot.pixel(black), qRgb(0, 0, 0)) << black.x() << "," << black.y();
    }
}

// The sharp picture is drawn off the GUI thread (held here, as a slow decode
// would be); meanwhile the viewer shows the preview's drawing scaled up.
TEST_F(FullScreenView, ShowsThePreviewsDrawingAtOnceThenTheSharpPicture) {
    const QImage picture = Checkerboard(640, 480);
    desktop.write("C:\\Pics\\board.bmp", BmpOf(picture));
    Open();
    Preview("board.bmp");
    form->widget()->grab();  // the preview is drawn
    desktop.work.Hold();
    Click(form->Image1);
    ASSERT_NE(viewer(), nullptr);

    QImage shot = viewer()->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage placed = shot.copy(80, 60, 640, 480);
    EXPECT_NE(placed, picture) << "not yet sharp";
    for (const QPoint at : {QPoint(100, 100), QPoint(400, 300), QPoint(700, 500)}) {
        EXPECT_NE(shot.pixel(at), qRgb(0, 0, 0)) << "a picture at once, at " << at.x() << "," << at.y();
    }
    EXPECT_EQ(shot.pixel(40, 300), qRgb(0, 0, 0)) << "in the picture's place only";
    EXPECT_EQ(desktop.work.Waiting(), 1);

    desktop.work.Release();
    shot = viewer()->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.copy(80, 60, 640, 480), picture) << "then sharp, pixel for pixel";
}

TEST_F(FullScreenView, AClickDuringTheDecodeClosesTheViewerAndAbandonsIt) {
    desktop.write("C:\\Pics\\big.bmp", main_window::testing::Bmp(1600, 1200));
    Open();
    Preview("big.bmp");
    form->widget()->grab();
    desktop.work.Hold();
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
    EXPECT_EQ(first->Image1.Picture(), big);
    EXPECT_EQ(PixelPlace(first->Image1), QRectF(0, 0, 800, 600));

    Click(form->Image3);
    EXPECT_EQ(viewer(), first) << "there is never more than one viewer";
    EXPECT_EQ(first->Image1.Picture(), form->Image1.Picture());
    EXPECT_EQ(PixelPlace(first->Image1), QRectF(350, 260, 100, 80));
    EXPECT_FALSE(first->Image1.Stretch()) << "a picture that fits is never stretched";
}

TEST_F(FullScreenView, ToolbarButtonOpensOnlyWhileAFileIsPreviewed) {
    desktop.write("C:\\Pics\\a.bmp", main_window::testing::Bmp(40, 30));
    SetSetting("Toolbar", "1");
    Open();
    Click(form->Image3);
    EXPECT_EQ(viewer(), nullptr);
    ASSERT_EQ(desktop.messages.shown.size(), 1u);
    EXPECT_EQ(desktop.messages.shown[0].text, "No File Selected!");
    EXPECT_EQ(desktop.messages.shown[0].style, platform::vbOKOnly);
    EXPECT_EQ(desktop.messages.shown[0].title, "Quorvane Preview 1.0");

    Preview("a.bmp");
    Click(form->Image3);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_EQ(PixelPlace(viewer()->Image1), QRectF(380, 285, 40, 30));
    EXPECT_EQ(desktop.messages.shown.size(), 1u);
}

TEST_F(FullScreenView, EscapeClosesTheViewerAndOtherKeysDoNot) {
    desktop.write("C:\\Pics\\a.bmp", main_window::testing::Bmp(40, 30));
    Open();
    Preview("a.bmp");
    Click(form->Image1);
    ASSERT_NE(viewer(), nullptr);
    QTest::keyClick(viewer()->Picture1.widget(), Qt::Key_Space);
    QTest::keyClick(viewer()->Picture1.widget(), Qt::Key_Q);
    EXPECT_NE(viewer(), nullptr);
    QTest::keyClick(viewer()->Picture1.widget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer(), nullptr);
}

}  // namespace
}  // namespace fullscreen
