// Runs on a headless desk of two screens side by side (testing/two_screens.json):
// a primary one of 1280 x 1024 and one of 1024 x 768 to its right.
#include "platform/ui/form.h"
#include "platform/ui/qt_services.h"
#include "platform/ui/screen_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace platform {
namespace {

Form::Design Window(bool centred) {
    Form::Design design;
    design.caption = "Window";
    design.clientTwips = {6000, 4500};  // 400 x 300 pixels
    design.centred = centred;
    return design;
}

class TwoScreens : public ::testing::Test {
protected:
    void SetUp() override {
        const QList<QScreen*> screens = QGuiApplication::screens();
        ASSERT_EQ(screens.size(), 2) << "needs the two screens the test's platform gives (ctest sets it)";
        ASSERT_EQ(QGuiApplication::primaryScreen(), screens[0]);
        right = screens[1];
        main.Show();
    }
    // Moves the main window so that it lies on the screen given.
    void PutMainOn(const QScreen* screen) {
        main.widget()->move(screen->geometry().topLeft() + QPoint(100, 50));
        QCoreApplication::processEvents();
        ASSERT_EQ(main.Screen(), screen);
    }

    QScreen* left = QGuiApplication::primaryScreen();
    QScreen* right = nullptr;
    Form main{"Main", Window(true)};
};

TEST_F(TwoScreens, TheScreenSizeIsTheOneOfTheScreenTheWindowIsOn) {
    QtScreen screen;
    PutMainOn(right);
    EXPECT_EQ(screen.SizeTwips(main), QSize(1024, 768) * 15);
    PutMainOn(left);
    EXPECT_EQ(screen.SizeTwips(main), QSize(1280, 1024) * 15);
}

// Opened, and opened again once the main window has moved to the other screen.
TEST_F(TwoScreens, AFullScreenWindowCoversTheScreenOfTheWindowItIsOpenedOver) {
    Form viewer("Viewer", Window(false));
    for (const QScreen* screen : {right, left}) {
        PutMainOn(screen);
        CoverScreen(viewer, main);
        viewer.Show();
        QCoreApplication::processEvents();
        EXPECT_EQ(viewer.Screen(), screen) << screen->name().toStdString();
        EXPECT_EQ(viewer.widget()->geometry(), screen->geometry()) << screen->name().toStdString();
        EXPECT_TRUE(viewer.widget()->isFullScreen());
    }
}

TEST_F(TwoScreens, ADialogOpensCentredOnTheScreenOfTheWindowItIsOpenedOver) {
    PutMainOn(right);
    Form dialog("Dialog", Window(true));
    dialog.Show(&main);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.Screen(), right);
    EXPECT_EQ(dialog.widget()->frameGeometry().center(), right->availableGeometry().center());

    Form alone("Alone", Window(true));  // opened over no window: on the primary screen
    alone.Show();
    QCoreApplication::processEvents();
    EXPECT_EQ(alone.Screen(), left);
    EXPECT_EQ(alone.widget()->frameGeometry().center(), left->availableGeometry().center());
}

// Whichever screen the pointer is on: a box says something about the window
// the user acted in.
TEST_F(TwoScreens, AMessageBoxOpensCentredOnTheScreenOfTheActiveWindow) {
    PutMainOn(right);
    main.widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.widget()));
    QCursor::setPos(left->geometry().center());
    QRect opened;
    QTimer::singleShot(0, [&opened] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) return;
        opened = box->frameGeometry();
        box->close();
    });
    QtMessageBoxService().Show("Said", vbOKOnly, "Title");
    EXPECT_TRUE(right->availableGeometry().contains(opened)) << opened.x() << "," << opened.y();
    EXPECT_LE((opened.center() - right->availableGeometry().center()).manhattanLength(), 2);
}

}  // namespace
}  // namespace platform
