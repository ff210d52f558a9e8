#include "app/command_line.h"
#include "app/program.h"
#include "main_window/form1_test_support.h"
#include "main_window/open_path.h"
#include "platform/ui/testing/fake_desktop.h"
#include "platform/ui/testing/user_input.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>
#include <functional>

namespace app {
namespace {

using platform::testing::FakeDesktop;

// Global because a Qt message handler is a plain function and has no object to keep its state in.
QStringList warnings;

// Messages of other types are dropped, so debug output cannot upset the comparisons. While this is
// installed it replaces the previous handler, so warnings are collected here and not printed.
void RecordWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) warnings << text;
}

// Runs as a user who is not root while it lives, so that permissions bite.
class NotRoot {
public:
    // Root passes permission checks whatever the mode bits say, so the locked folder would open
    // and its cases would fail. seteuid changes the effective id alone, which is why a process
    // started as root can still return to 0 in the destructor.
    NotRoot() : wasRoot_(geteuid() == 0) {
        if (wasRoot_) { EXPECT_EQ(seteuid(65534), 0); }
    }
    ~NotRoot() {
        if (wasRoot_) { EXPECT_EQ(seteuid(0), 0); }
    }
    // A copy would switch back to root when it dies, while the original still counts on being
    // unprivileged.
    NotRoot(const NotRoot&) = delete;
    NotRoot& operator=(const NotRoot&) = delete;

private:
    // Read before the switch; in the destructor geteuid() could no longer tell.
    bool wasRoot_;
};

// SetUp changes state of the whole process, the current directory and the message handler, so
// TearDown must put both back for the tests that run after it.
class StartOnPath : public ::testing::Test {
public:
    void SetUp() override {
        desktop.write("C:\\Pics\\a b.bmp", main_window::testing::Bmp(40, 30));
        desktop.write(QString::fromUtf8("C:\\Pics\\Ünïcødé.bmp"), main_window::testing::Bmp(40, 30));
        desktop.write("C:\\Pics\\-dash.bmp", main_window::testing::Bmp(40, 30));
        desktop.write("C:\\Pics\\notes.txt", "just words");
        // The bytes are those of a BMP despite the name; the cases open the folder around this
        // file and never preview it.
        desktop.write("C:\\Pics\\Holiday\\beach.jpg", main_window::testing::Bmp(40, 30));
        desktop.write("D:\\Scans\\page.bmp", main_window::testing::Bmp(40, 30));
        desktop.mkdir("C:\\Pics\\Links");
        // A relative target counts from the link's own folder, so from Pics/Links this leads to
        // Pics/a b.bmp.
        EXPECT_TRUE(QFile::link(QStringLiteral("../a b.bmp"), host("Pics/Links/to-a.bmp")));
        desktop.write("C:\\Locked\\x.bmp", main_window::testing::Bmp(40, 30));
        // Others may walk the scratch tree, but not into Locked.
        for (const QString& folder : {desktop.root.path(), host(""), desktop.host("d")}) {
            // Reaching a file takes search permission on each folder above it. Without this, the
            // switched user would be refused at the top of the tree and even the cases that should
            // succeed would report an error.
            EXPECT_EQ(chmod(QFile::encodeName(folder).constData(), 0755), 0);
        }
        // Comes after x.bmp is written, because an ordinary user can create nothing in a folder of
        // mode 0.
        EXPECT_EQ(chmod(QFile::encodeName(host("Locked")).constData(), 0), 0);
        previousCurrent_ = QDir::currentPath();
        // Gives the relative paths in the table their meaning: Holiday/ is expected to open
        // C:\Pics\Holiday.
        QDir::setCurrent(host("Pics"));
        warnings.clear();
        previousHandler_ = qInstallMessageHandler(RecordWarning);
    }
    void TearDown() override {
        qInstallMessageHandler(previousHandler_);
        // A user other than root cannot list or empty a folder of mode 0, so removing the scratch
        // tree would fail without this.
        chmod(QFile::encodeName(host("Locked")).constData(), 0755);
        QDir::setCurrent(previousCurrent_);
    }
    // A host path on drive c:.
    QString host(const QString& relative) const { return desktop.host("c") + u'/' + relative; }

    // Declared before windows: members are destroyed in reverse order, so the desktop outlives the
    // windows built over its services.
    FakeDesktop desktop;

protected:
    void Start(const std::optional<QString>& path) {
        windows = std::make_unique<Windows>(desktop.services);
        windows->Start(path);
    }

    std::unique_ptr<Windows> windows;

private:
    QString previousCurrent_;
    QtMessageHandler previousHandler_ = nullptr;
};

TEST_F(StartOnPath, ShowsWhatThePathNamesOrReportsItOnce) {
    const QString notSupported =
        main_window::kNotSupported + QStringLiteral("\nnotes.txt: not a kind of picture this program reads.");
    const struct {
        const char* what;
        std::function<QString(const StartOnPath&)> path;
        QString listsOn;    // Dir1, File1, File2 and the process's current folder
        QString drive;      // Drive1 and the current drive
        QString previewed;  // selected in File1 and previewed; "" for nothing
        QString message;    // the one message box's text ("" for none)
        bool onStandardError;
    } cases[] = {
        {"a folder", [](auto& t) { return t.host("Pics/Holiday"); }, "C:\\Pics\\Holiday", "c:", "", "", false},
        {"a relative folder with a trailing slash", [](auto&) { return QStringLiteral("Holiday/"); },
         "C:\\Pics\\Holiday", "c:", "", "", false},
        {"a file whose name has a space", [](auto& t) { return t.host("Pics/a b.bmp"); }, "C:\\Pics", "c:", "a b.bmp",
         "", false},
        {"a relative non-ASCII name", [](auto&) { return QString::fromUtf8("./Ünïcødé.bmp"); }, "C:\\Pics",
         "c:", QString::fromUtf8("Ünïcødé.bmp"), "", false},
        {"a name with a leading dash", [](auto&) { return QStringLiteral("-dash.bmp"); }, "C:\\Pics", "c:", "-dash.bmp",
         "", false},
        {"a file:// URI",
         [](auto& t) {
             return QUrl::fromLocalFile(t.host(QString::fromUtf8("Pics/Ünïcødé.bmp"))).toString(QUrl::FullyEncoded);
         },
         "C:\\Pics", "c:", QString::fromUtf8("Ünïcødé.bmp"), "", false},
        {"a link to a picture, shown where the link is", [](auto& t) { return t.host("Pics/Links/to-a.bmp"); },
         "C:\\Pics\\Links", "c:", "to-a.bmp", "", false},
        {"a picture on a removable drive", [](auto& t) { return t.desktop.host("d") + "/Scans/page.bmp"; }, "D:\\Scans",
         "d:", "page.bmp", "", false},
        {"a file of an unknown kind", [](auto& t) { return t.host("Pics/notes.txt"); }, "C:\\Pics", "c:", "",
         notSupported, false},
        {"a missing path", [](auto& t) { return t.host("Pics/gone.bmp"); }, "C:\\", "c:", "",
         "\": No such file or directory.", true},
        {"an unreadable folder", [](auto& t) { return t.host("Locked"); }, "C:\\", "c:", "", "\": Permission denied.",
         true},
        {"a file in an unreadable folder", [](auto& t) { return t.host("Locked/x.bmp"); }, "C:\\", "c:", "",
         "\": Permission denied.", true},
        {"an address that is not a local file", [](auto&) { return QStringLiteral("file://server/Pics/a.bmp"); },
         "C:\\", "c:", "", "\": it is not the address of a local file.", true},
        {"an address without a path", [](auto&) { return QStringLiteral("file:"); }, "C:\\", "c:", "",
         "\": it is not the address of a local file.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        desktop.messages.shown.clear();
        warnings.clear();
        desktop.drives.setCurrentDrive("c:");  // every start begins on the root of c:
        desktop.drives.setCurrentFolder("C:\\");
        const QString path = c.path(*this);
        {
            NotRoot user;
            Start(path);
        }
        desktop.clock.Advance(60'000);  // the start-up tick has come and gone
        const main_window::Form1& f = windows->form1;
        EXPECT_EQ(f.Dir1.Path(), c.listsOn);
        EXPECT_EQ(f.File1.Path(), c.listsOn);
        EXPECT_EQ(f.File2.Path(), c.listsOn);
        EXPECT_EQ(desktop.drives.currentDirectory(), c.listsOn);
        EXPECT_EQ(f.Drive1.Drive(), c.drive);
        EXPECT_EQ(f.Combo1.Text(), "ALL Readable Format");
        EXPECT_EQ(f.File1.FileName(), c.previewed);
        if (c.previewed.isEmpty()) {
            EXPECT_EQ(f.Caption(), "Quorvane Preview by Dervin");
            EXPECT_EQ(f.Image1.Picture(), nullptr);
            EXPECT_EQ(f.Label4.Caption(), "");
            EXPECT_EQ(f.Label6.Caption(), "");
        } else {
            EXPECT_EQ(f.Caption(), "Quorvane Preview by Dervin - " + c.previewed);
            EXPECT_NE(f.Image1.Picture(), nullptr);
            EXPECT_EQ(f.Label6.Caption(), "40 X 30");
            EXPECT_EQ(f.Label4.Caption(), "4KB");
            EXPECT_NE(f.Label5.Caption(), "");
        }
        if (c.message.isEmpty()) {
            EXPECT_TRUE(desktop.messages.shown.empty()) << desktop.messages.texts().join('\n').toStdString();
        } else if (desktop.messages.shown.size() != 1) {
            ADD_FAILURE() << "messages: " << desktop.messages.texts().join('\n').toStdString();
        } else if (c.onStandardError) {
            const auto& shown = desktop.messages.shown.front();
            EXPECT_EQ(shown.text, "Cannot open \"" + path + c.message);
            EXPECT_EQ(shown.style, 16);
            EXPECT_EQ(shown.title, "Quorvane Preview");
            EXPECT_EQ(warnings, QStringList{"quorvane-preview: " + shown.text});
        } else {
            EXPECT_EQ(desktop.messages.shown.front().text, c.message);
            EXPECT_EQ(desktop.messages.shown.front().style, 0);
        }
        if (!c.onStandardError) { EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString(); }
        windows.reset();
    }
}

// The counterpart to the table test: a picture clicked by hand before the tick is lost when the
// tick comes. Label6 going from "40 X 30" to empty is the sign of it.
TEST_F(StartOnPath, WithoutAPathTheStartUpTickStillEmptiesAClickedPreview) {
    Start(std::nullopt);
    EXPECT_EQ(windows->form1.Dir1.Path(), "C:\\");
    platform::testing::OpenFolder(windows->form1.Dir1, "C:\\Pics");
    platform::testing::ClickFileEntry(windows->form1.File1, "a b.bmp");
    EXPECT_EQ(windows->form1.Label6.Caption(), "40 X 30");
    desktop.clock.Advance(600);
    EXPECT_EQ(windows->form1.Label6.Caption(), "");
    EXPECT_TRUE(desktop.messages.shown.empty());
}

TEST_F(StartOnPath, AFileTheFilterHidesIsShownUnderAllReadableFormat) {
    Start(std::nullopt);
    main_window::Form1& f = windows->form1;
    // Leaves a b.bmp out of File1, so it cannot be selected there until the filter is widened.
    platform::testing::PickEntry(f.Combo1, "*.gif");
    // Called on windows that already run, not through Start, so the filter picked above is in
    // force when the path arrives.
    main_window::OpenPath(f, host("Pics/a b.bmp"));
    EXPECT_EQ(f.Combo1.Text(), "ALL Readable Format");
    EXPECT_EQ(f.File1.Pattern(), main_window::kFullPattern);
    EXPECT_EQ(f.File2.Pattern(), main_window::kFullPattern);
    EXPECT_EQ(f.File1.FileName(), "a b.bmp");
    EXPECT_EQ(f.Label6.Caption(), "40 X 30");
    EXPECT_TRUE(desktop.messages.shown.empty());
}

// No exit code means the program goes on to start; a value means it ends with that code, 0 for
// help and version, 2 for wrong usage. A leading dash makes an option, so -dash.jpg alone gives 2
// and is a path only after --. A file URI passes through still encoded.
TEST(CommandLine, TakesOnePathAndAnswersTheRestOnTheConsole) {
    const struct {
        QStringList arguments;
        std::optional<int> exitCode;
        std::optional<QString> path;
    } cases[] = {
        {{}, std::nullopt, std::nullopt},
        {{"Pics/a b.jpg"}, std::nullopt, "Pics/a b.jpg"},
        {{"--", "-dash.jpg"}, std::nullopt, "-dash.jpg"},
        {{"file:///home/ann/Pics/a%20b.jpg"}, std::nullopt, "file:///home/ann/Pics/a%20b.jpg"},
        {{"--help"}, 0, std::nullopt},
        {{"-h"}, 0, std::nullopt},
        {{"--version"}, 0, std::nullopt},
        {{"--frobnicate"}, 2, std::nullopt},
        {{"-dash.jpg"}, 2, std::nullopt},
        {{"a.jpg", "b.jpg"}, 2, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // The program's name goes first, as in QCoreApplication::arguments(), where index 0 is not
        // something the user typed.
        const CommandLine line = ReadCommandLine(QStringList{"quorvane-preview"} + c.arguments);
        EXPECT_EQ(line.exitCode, c.exitCode);
        EXPECT_EQ(line.path, c.path);
    }
}

}  // namespace
}  // namespace app
