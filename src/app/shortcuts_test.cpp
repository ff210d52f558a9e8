#include "app/shortcuts.h"
#include "app/program.h"

#include "main_window/form1_test_support.h"
#include "platform/ui/testing/fake_desktop.h"
#include "platform/ui/testing/user_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

namespace app {
namespace {

using platform::testing::ClickFileEntry;
using slideshow::State;

// The whole program over a fake desktop, its toolbar shown, in C:\Pics with
// a.bmp and b.bmp. The trash is the scratch tree's own.
class Keyboard : public ::testing::Test {
public:
    void SetUp() override {
        for (const char* variable : {"HOME", "XDG_DATA_HOME"}) saved_.emplace_back(variable, qgetenv(variable));
        qputenv("HOME", QFile::encodeName(desktop.root.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(desktop.root.path() + "/share"));
        QDir(desktop.root.path()).mkpath("share");
        desktop.write("C:\\Pics\\a.bmp", main_window::testing::Bmp(40, 30));
        desktop.write("C:\\Pics\\b.bmp", main_window::testing::Bmp(20, 10));
        settings::Registry2(desktop.registry)
            .WriteRegString(platform::HKEY_CURRENT_USER, settings::kSettingsKey, settings::kToolbarValue, "1");
        drives.setCurrentFolder("C:\\Pics");
        windows = std::make_unique<Windows>(services);
        windows->Start(std::nullopt);
        desktop.clock.Advance(600);  // the start-up tick is past
    }
    void TearDown() override {
        windows.reset();
        QCoreApplication::processEvents();  // unloaded dialogs are deleted
        for (const auto& [variable, value] : saved_) qputenv(variable, value);
    }

    main_window::Form1& form() const { return windows->form1; }
    void Preview(const QString& name) const { ClickFileEntry(form().File1, name); }
    // The key as the window's focused control gets it.
    void Press(const QString& keys) const {
        QWidget* window = form().widget();
        QWidget* focus = window->focusWidget() != nullptr ? window->focusWidget() : window;
        QTest::keySequence(focus, QKeySequence(keys));
    }
    void Focus(platform::Control& control) { control.widget()->setFocus(Qt::TabFocusReason); }
    void RunShow() {
        windows->slideShow.Image9_Click();
        desktop.clock.Advance(1500);  // the first slide shows
    }
    QString Trashed(const QString& name) const { return desktop.root.path() + "/share/Trash/files/" + name; }

    platform::testing::FakeDesktop desktop;
    // Drive e: holds the program, whose folder the shell is given.
    platform::DriveTable drives{
        {{"c:", desktop.host("c"), {}}, {"e:", QCoreApplication::applicationDirPath(), "PROGRAM"}}};
    platform::FileSystem files{drives};
    platform::Services services{drives,           files,         desktop.registry,
                                desktop.messages, desktop.shell, desktop.clock,
                                desktop.screen,   desktop.work,  platform::testing::kApplicationTitle};
    std::unique_ptr<Windows> windows;

private:
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(Keyboard, EachKeyRunsItsCommand) {
    using Step = std::function<void(Keyboard&)>;
    const auto nothing = [](Keyboard&) {};
    const struct {
        const char* what;
        const char* keys;
        Step before;
        std::function<bool(Keyboard&)> done;
    } cases[] = {
        {"F11: full screen", "F11", [](auto& t) { t.Preview("a.bmp"); },
         [](auto& t) { return t.windows->fullScreen.Viewer() != nullptr; }},
        {"Enter on the file list: full screen", "Return",
         [](auto& t) {
             t.Preview("a.bmp");
             t.Focus(t.form().File1);
         },
         [](auto& t) { return t.windows->fullScreen.Viewer() != nullptr; }},
        {"F5: the show runs", "F5", nothing, [](auto& t) { return t.windows->slideShow.state() == State::Running; }},
        {"Space: a running show pauses", "Space", [](auto& t) { t.RunShow(); },
         [](auto& t) { return t.windows->slideShow.state() == State::Paused && t.form().Image7.Visible(); }},
        {"Space: a paused show plays", "Space",
         [](auto& t) {
             t.RunShow();
             t.windows->slideShow.Image8_Click();
         },
         [](auto& t) { return t.windows->slideShow.state() == State::Running && t.form().Image8.Visible(); }},
        {"Space on a button presses it, even during a show", "Space",
         [](auto& t) {
             t.RunShow();
             t.Focus(t.form().Image6);
         },
         [](auto& t) { return t.windows->about.form3().Loaded() && t.windows->slideShow.state() == State::Running; }},
        {"Escape: the show is cancelled", "Esc", [](auto& t) { t.RunShow(); },
         [](auto& t) { return t.windows->slideShow.state() == State::Idle && t.form().Label7.Caption().isEmpty(); }},
        {"Ctrl+T: the toolbar hides", "Ctrl+T", nothing, [](auto& t) { return !t.form().Image2.Visible(); }},
        {"Ctrl+Shift+C: the copy dialog", "Ctrl+Shift+C", nothing,
         [](auto& t) { return t.windows->copy.form7().Loaded(); }},
        {"Ctrl+E: edit with another program", "Ctrl+E", [](auto& t) { t.Preview("b.bmp"); },
         [](auto& t) { return t.desktop.shell.elsewhere == QStringList{"C:\\Pics\\b.bmp"}; }},
        {"Ctrl+Shift+O: the folder to the shell", "Ctrl+Shift+O", nothing,
         [](auto& t) {
             return t.desktop.shell.requests.size() == 1 && t.desktop.shell.requests[0].file == "C:\\Pics";
         }},
        {"Ctrl+O: the selected file to another program", "Ctrl+O", [](auto& t) { t.Preview("a.bmp"); },
         [](auto& t) { return t.desktop.shell.elsewhere == QStringList{"C:\\Pics\\a.bmp"}; }},
        {"Ctrl+C: the previewed picture to the clipboard", "Ctrl+C", [](auto& t) { t.Preview("a.bmp"); },
         [](auto& t) {
             const auto& clipped = t.desktop.shell.clipboard;
             return clipped.size() == 1 && clipped[0].file == "C:\\Pics\\a.bmp" &&
                    clipped[0].picture == t.form().Image1.Picture() && clipped[0].picture != nullptr;
         }},
        {"Ctrl+C: the show's picture to the clipboard", "Ctrl+C", [](auto& t) { t.RunShow(); },
         [](auto& t) {
             const auto& clipped = t.desktop.shell.clipboard;
             return clipped.size() == 1 && clipped[0].file == "C:\\Pics\\a.bmp";
         }},
        {"Delete: the selected file to the trash", "Del", [](auto& t) { t.Preview("b.bmp"); },
         [](auto& t) {
             return QFile::exists(t.Trashed("b.bmp")) && !QFile::exists(t.desktop.host("c") + "/Pics/b.bmp") &&
                    t.form().File1.ListCount() == 1 && t.desktop.messages.shown.size() == 1 &&
                    t.desktop.messages.shown[0].style == platform::testing::RecordingMessageBox::kConfirm;
         }},
        {"F1: About", "F1", nothing, [](auto& t) { return t.windows->about.form3().Loaded(); }},
        {"Ctrl+Q: the program closes", "Ctrl+Q", nothing, [](auto& t) { return !t.form().widget()->isVisible(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        desktop.shell.requests.clear();
        desktop.shell.elsewhere.clear();
        desktop.shell.clipboard.clear();
        desktop.messages.shown.clear();
        QDir(desktop.root.path() + "/share").removeRecursively();
        SetUp();
        c.before(*this);
        desktop.messages.shown.clear();
        Press(QString::fromLatin1(c.keys));
        EXPECT_TRUE(c.done(*this));
        if (QString::fromLatin1(c.keys) != "Del") { EXPECT_EQ(desktop.messages.texts(), QStringList()); }
    }
}

// Keys whose command does not apply now reach the focused control, or nothing.
TEST_F(Keyboard, KeysWhoseCommandDoesNotApplyDoNothing) {
    using Step = std::function<void(Keyboard&)>;
    const struct {
        const char* what;
        const char* keys;
        Step before;
        std::function<bool(Keyboard&)> unchanged;
    } cases[] = {
        {"Space with no show", "Space", [](auto&) {},
         [](auto& t) { return t.windows->slideShow.state() == State::Idle; }},
        {"Escape with no show", "Esc", [](auto&) {},
         [](auto& t) { return t.windows->slideShow.state() == State::Idle; }},
        {"Escape while a dialog is open", "Esc",
         [](auto& t) {
             t.RunShow();
             t.windows->slideShow.Image10_Click();
         },
         [](auto& t) { return t.windows->slideShow.state() == State::Running; }},
        {"Enter on the folder list", "Return",
         [](auto& t) {
             t.Preview("a.bmp");
             t.Focus(t.form().Dir1);
         },
         [](auto& t) { return t.windows->fullScreen.Viewer() == nullptr; }},
        {"Ctrl+T during a show, which keeps the toolbar", "Ctrl+T", [](auto& t) { t.RunShow(); },
         [](auto& t) { return t.form().Image2.Visible(); }},
        {"Delete during a show", "Del",
         [](auto& t) {
             t.Preview("a.bmp");
             t.RunShow();
         },
         [](auto& t) { return QFile::exists(t.desktop.host("c") + "/Pics/a.bmp"); }},
        {"Delete answered with Cancel", "Del",
         [](auto& t) {
             t.Preview("a.bmp");
             t.desktop.messages.answers.push_back(false);
         },
         [](auto& t) {
             return QFile::exists(t.desktop.host("c") + "/Pics/a.bmp") && !QFile::exists(t.Trashed("a.bmp")) &&
                    t.desktop.messages.shown.size() == 1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        desktop.messages.shown.clear();
        SetUp();
        c.before(*this);
        const QString caption = form().Caption();
        Press(QString::fromLatin1(c.keys));
        EXPECT_TRUE(c.unchanged(*this));
        EXPECT_EQ(form().Caption(), caption);
        if (QString::fromLatin1(c.keys) != "Del") { EXPECT_EQ(desktop.messages.texts(), QStringList()); }
    }
}

TEST_F(Keyboard, AFileThatCannotGoToTheTrashIsSaidAndTheListReadAgain) {
    Preview("a.bmp");
    ASSERT_TRUE(QFile::remove(desktop.host("c") + "/Pics/a.bmp"));  // gone meanwhile, by another program
    desktop.messages.shown.clear();
    Press("Del");
    ASSERT_EQ(desktop.messages.shown.size(), 2u);
    EXPECT_EQ(desktop.messages.shown[1].text, "\"a.bmp\" could not be moved to the trash.");
    EXPECT_EQ(desktop.messages.shown[1].style, platform::vbCritical);
    EXPECT_EQ(form().File1.ListCount(), 1) << "the list shows what is there now";
}

TEST_F(Keyboard, WithNothingPreviewedTheFileKeysSaySo) {
    for (const char* keys : {"Ctrl+C", "Del", "Ctrl+E", "F11"}) {
        SCOPED_TRACE(keys);
        desktop.messages.shown.clear();
        Press(QString::fromLatin1(keys));
        EXPECT_EQ(desktop.messages.texts(), QStringList{"No File Selected!"});
    }
    EXPECT_TRUE(desktop.shell.clipboard.empty());
    EXPECT_TRUE(desktop.shell.elsewhere.empty());
}

TEST_F(Keyboard, EachButtonNamesItsKeyInItsToolTipAndTabReachesIt) {
    main_window::Form1& f = form();
    const struct {
        platform::Control& button;
        const char* toolTip;
    } buttons[] = {
        {f.Image4, "Show or hide the toolbar (Ctrl+T)"},
        {f.Image2, "Open Folder in File Manager (Ctrl+Shift+O)"},
        {f.Image5, "Edit File by your image editor (Ctrl+E)"},
        {f.Image3, "Full Screen View (F11)"},
        {f.Image12, "Copy File to Folder (Ctrl+Shift+C)"},
        {f.Image9, "Run SlideShow (F5)"},
        {f.Image10, "Adjust Speed of Slideshow"},
        {f.Image8, "Pause SlideShow (Space)"},
        {f.Image11, "Cancel SlideShow (Esc)"},
        {f.Image6, "About... (F1)"},
    };
    Focus(f.Picture1);
    for (const auto& button : buttons) {
        SCOPED_TRACE(button.toolTip);
        EXPECT_EQ(button.button.widget()->toolTip(), button.toolTip);
        EXPECT_EQ(button.button.widget()->accessibleName(), button.button.ToolTipText())
            << "the name heard is the tool tip without its key";
        QTest::keyClick(f.widget()->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(f.widget()->focusWidget(), button.button.widget()) << "Tab goes left to right along the toolbar";
    }
    EXPECT_EQ(f.Image7.widget()->toolTip(), "Play SlideShow (Space)");
}

TEST_F(Keyboard, EscapeClosesEachDialogAsItsCancelOrCloseBoxDoes) {
    desktop.mkdir("C:\\Elsewhere");
    const struct {
        const char* what;
        std::function<platform::Form*(Windows&)> open;
        std::function<bool(Windows&)> loaded;
    } dialogs[] = {
        {"About",
         [](Windows& w) {
             w.about.Image6_Click();
             return static_cast<platform::Form*>(w.about.form3().get());
         },
         [](Windows& w) { return w.about.form3().Loaded(); }},
        {"the speed dialog",
         [](Windows& w) {
             w.slideShow.Image10_Click();
             return static_cast<platform::Form*>(w.slideShow.speedDialog().get());
         },
         [](Windows& w) { return w.slideShow.speedDialog().Loaded(); }},
        {"the copy dialog",
         [](Windows& w) {
             w.copy.Image12_Click();
             w.copy.form7().get()->Dir1.setPath("C:\\Elsewhere");
             return static_cast<platform::Form*>(w.copy.form7().get());
         },
         [](Windows& w) { return w.copy.form7().Loaded(); }},
    };
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.what);
        platform::Form* form = dialog.open(*windows);
        ASSERT_NE(form, nullptr);
        QWidget* focus = form->widget()->focusWidget() != nullptr ? form->widget()->focusWidget() : form->widget();
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(dialog.loaded(*windows));
        EXPECT_TRUE(desktop.messages.shown.empty());
    }
    // The copy dialog's Cancel stores the folder it was on.
    EXPECT_EQ(settings::Registry2(desktop.registry)
                  .ReadRegString(platform::HKEY_CURRENT_USER, settings::kSettingsKey, settings::kCopyPathValue),
              "C:\\Elsewhere");
    EXPECT_EQ(windows->slideShow.state(), State::Idle) << "no show was touched";
}

// The main window is the program: closing it, every dialog and the viewer
// close with it, and no window is left to keep the program running.
TEST_F(Keyboard, ClosingTheMainWindowClosesEveryOtherWindow) {
    Preview("a.bmp");
    windows->about.Image6_Click();
    windows->copy.Image12_Click();
    windows->slideShow.Image10_Click();
    windows->fullScreen.Image3_Click();
    ASSERT_NE(windows->fullScreen.Viewer(), nullptr);
    form().widget()->close();  // as its close box does
    EXPECT_FALSE(windows->about.form3().Loaded());
    EXPECT_FALSE(windows->copy.form7().Loaded());
    EXPECT_FALSE(windows->slideShow.speedDialog().Loaded());
    EXPECT_EQ(windows->fullScreen.Viewer(), nullptr);
    for (const QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible()) << top->windowTitle().toStdString();
}

// A file or folder dropped on the window, or handed over by a later start,
// opens as a path given at start-up does, whatever the window was doing.
TEST_F(Keyboard, ADroppedOrHandedOverPathOpensAsAtStartUp) {
    desktop.write("C:\\Other\\c.bmp", main_window::testing::Bmp(8, 6));
    const QString c = QUrl::fromLocalFile(desktop.host("c") + "/Other/c.bmp").toString(QUrl::FullyEncoded);
    const struct {
        const char* what;
        std::function<void(Keyboard&)> before;
        std::function<void(Keyboard&, const QString&)> open;
    } cases[] = {
        {"dropped", [](auto&) {},
         [](auto& t, const QString& address) {
             QMimeData data;
             data.setUrls({QUrl(address)});
             QWidget* window = t.form().widget();
             QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(window, &enter);
             ASSERT_TRUE(enter.isAccepted());
             QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(window, &drop);
         }},
        {"handed over during a show", [](auto& t) { t.RunShow(); },
         [](auto& t, const QString& address) { t.windows->Open(address); }},
        {"handed over while paused",
         [](auto& t) {
             t.RunShow();
             t.windows->slideShow.Image8_Click();
         },
         [](auto& t, const QString& address) { t.windows->Open(address); }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        TearDown();
        SetUp();
        each.before(*this);
        each.open(*this, c);
        EXPECT_EQ(windows->slideShow.state(), State::Idle);
        EXPECT_EQ(form().Dir1.Path(), "C:\\Other");
        EXPECT_EQ(form().File1.FileName(), "c.bmp");
        EXPECT_EQ(form().Label6.Caption(), "8 X 6");
        EXPECT_TRUE(form().File1.Enabled());
        EXPECT_TRUE(desktop.messages.shown.empty());
    }
}

TEST_F(Keyboard, ADropOfWhatIsNoLocalFileIsRefused) {
    QMimeData data;
    data.setUrls({QUrl("https://example.org/a.jpg")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form().widget(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

}  // namespace
}  // namespace app
