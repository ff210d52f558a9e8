#include "commands/toolbar_commands.h"

#include "main_window/form1_test_support.h"
#include "platform/ui/testing/fake_desktop.h"
#include "platform/ui/testing/user_input.h"

#include <gtest/gtest.h>

#include <QListView>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace commands {
namespace {

using platform::testing::Click;
using platform::testing::ClickFileEntry;
using platform::testing::DoubleClickFileEntry;

// Forwards to a real store and logs reads and writes; it can refuse every write.
class LoggingStore : public platform::RegistryApi {
public:
    explicit LoggingStore(platform::RegistryApi& inner) : inner_(inner) {}

    long RegOpenKeyA(platform::HKEY root, const QByteArray& subKey, platform::HKEY* result) override {
        // Logged on opening the key and not on querying the value, so one complete read leaves one
        // entry.
        log.append("read");
        return inner_.RegOpenKeyA(root, subKey, result);
    }
    long RegQueryValueExA(platform::HKEY key, const QByteArray& valueName, std::uint32_t* type, QByteArray* data,
                          std::uint32_t* size) override {
        return inner_.RegQueryValueExA(key, valueName, type, data, size);
    }
    long RegCreateKeyA(platform::HKEY root, const QByteArray& subKey, platform::HKEY* result) override {
        // Refused here without a log entry. The logs expected in the unwritable cases count on the
        // value still being set after this refusal.
        return failWrites ? platform::ERROR_ACCESS_DENIED : inner_.RegCreateKeyA(root, subKey, result);
    }
    long RegSetValueExA(platform::HKEY key, const QByteArray& valueName, std::uint32_t type,
                        const QByteArray& data) override {
        // Logged before the refusal, so an attempted write shows up in the log even when nothing
        // is stored.
        log.append(QString("write %1=%2").arg(QString::fromUtf8(valueName), QString::fromUtf8(data)));
        return failWrites ? platform::ERROR_ACCESS_DENIED : inner_.RegSetValueExA(key, valueName, type, data);
    }
    long RegCloseKey(platform::HKEY key) override { return inner_.RegCloseKey(key); }

    bool failWrites = false;
    QStringList log;

private:
    platform::RegistryApi& inner_;
};

// The main window with the commands attached, over scratch drives c: and d:
// and a drive e: that holds the program, so that the program's folder is "E:\".
class Desk {
public:
    // Members are built in the order of their declaration, and each takes references to earlier
    // ones: store wraps the desktop's registry, and services gathers them all for the form.
    // Reordering the fields would hand out objects that are not yet built.
    Desk()
        : drives({{"c:", desktop.host("c"), {}},
                  {"d:", desktop.host("d"), "DATA"},
                  {"e:", QCoreApplication::applicationDirPath(), "PROGRAM"}}),
          files(drives),
          store(desktop.registry),
          services{drives,           files,         store,
                   desktop.messages, desktop.shell, desktop.clock,
                   desktop.screen,   desktop.work,  platform::testing::kApplicationTitle} {}

    // Goes straight to the desktop's registry, past the logging store, so seeding works even while
    // writes are refused and leaves no trace in the log.
    void Store(const QString& name, const QString& value) {
        settings::Registry2(desktop.registry)
            .WriteRegString(platform::HKEY_CURRENT_USER, settings::kSettingsKey, name, value);
    }
    QString Stored(const QString& name) {
        return settings::Registry2(desktop.registry)
            .ReadRegString(platform::HKEY_CURRENT_USER, settings::kSettingsKey, name);
    }
    // The current folder is set before the form exists, so that the form starts in it. The
    // commands are attached once the form is loaded and shown.
    void Start(const QString& folder) {
        drives.setCurrentFolder(folder);
        form = std::make_unique<main_window::Form1>(services);
        form->finishDesign();
        form->Form_Load();
        form->Show();
        commands = std::make_unique<ToolbarCommands>(*form);
        // Cleared last, so that the log a test compares holds only what its own clicks caused.
        store.log.clear();
    }

    platform::testing::FakeDesktop desktop;
    platform::DriveTable drives;
    platform::FileSystem files;
    LoggingStore store;
    platform::Services services;
    std::unique_ptr<main_window::Form1> form;
    // Declared after the form and so destroyed before it, which lets the destructor clear its
    // handlers on a living form.
    std::unique_ptr<ToolbarCommands> commands;
};

// Two clicks per case show whether the toggle follows the store or the screen. With "1" stored and
// writes refused, both clicks read "1" and hide, so the toolbar stays hidden. With nothing stored
// and writes refused, both clicks read an empty text and show it.
TEST(Logo, TogglesTheToolbarOnWhatIsReadBack) {
    // A click on a visible toolbar: the state on screen goes out first, and the opposite state is
    // written after the read.
    const QStringList hides = {"write Toolbar=1", "read", "write Toolbar=0"};
    const QStringList shows = {"write Toolbar=0", "read", "write Toolbar=1"};
    const struct {
        const char* name;
        // No value means that the setting is never seeded, which differs from a stored "0".
        std::optional<QString> stored;
        bool writable;
        bool shownAtStart, shownAfterFirst, shownAfterSecond;
        QStringList firstClick;
        QString storedAtEnd;
    } cases[] = {
        {"nothing stored", std::nullopt, true, false, true, false, shows, "0"},
        {"shown", "1", true, true, false, true, hides, "1"},
        {"unwritable, 1 stored", "1", false, true, false, false, hides, "1"},
        {"unwritable, nothing stored", std::nullopt, false, false, true, true, shows, ""},
        {"unwritable, 0 stored", "0", false, false, true, true, shows, "0"},
    };
    for (const auto& c : cases) {
        Desk desk;
        if (c.stored) desk.Store("Toolbar", *c.stored);
        // Set before Start, so the form also loads over a store that refuses writes.
        desk.store.failWrites = !c.writable;
        desk.Start("C:\\");
        main_window::Form1& form = *desk.form;
        EXPECT_EQ(form.Image2.Visible(), c.shownAtStart) << c.name;

        Click(form.Image4);
        // Compared after the first click only; the log keeps growing with the second.
        EXPECT_EQ(desk.store.log, c.firstClick) << c.name;
        EXPECT_EQ(form.Image2.Visible(), c.shownAfterFirst) << c.name;
        EXPECT_EQ(form.Frame4.Visible(), c.shownAfterFirst) << c.name << ": the whole toolbar goes together";
        Click(form.Image4);
        EXPECT_EQ(form.Image2.Visible(), c.shownAfterSecond) << c.name;
        EXPECT_EQ(desk.Stored("Toolbar"), c.storedAtEnd) << c.name;
        // A refused write must stay silent, so this holds for the unwritable cases too.
        EXPECT_TRUE(desk.desktop.messages.shown.empty()) << c.name;
    }
}

// Takes a name's selection away with Ctrl+click, leaving it the current entry.
void Deselect(platform::FileListBox& list, const QString& name) {
    // The name must be selected beforehand, since Ctrl+click toggles and would otherwise select
    // it.
    auto* view = static_cast<QListView*>(list.widget());
    // By default match stops at the first hit and compares the start of the text, so a size of 1
    // means found, not unique.
    const QModelIndexList found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, name);
    // A failed assertion leaves only this helper. Callers therefore check the empty FileName
    // themselves.
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, view->visualRect(found[0]).center());
}

TEST(ShellCommands, HandTheFolderToTheShell) {
    const struct {
        const char* folder;
        const char* file;
    } cases[] = {{"C:\\", "C:\\"}, {"C:\\Pics", "C:\\Pics"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        Desk desk;
        desk.Store("Toolbar", "1");
        desk.desktop.mkdir("C:\\Pics");
        desk.Start(c.folder);
        Click(desk.form->Image2);
        const auto& requests = desk.desktop.shell.requests;
        ASSERT_EQ(requests.size(), 1u);
        const auto& request = requests[0];
        EXPECT_EQ(request.file, c.file);
        EXPECT_EQ(request.owner, desk.form->hWnd());
        EXPECT_EQ(request.operation, "Open");
        ASSERT_TRUE(request.parameters.has_value()) << "an empty text, not none";
        EXPECT_EQ(*request.parameters, "");
        EXPECT_EQ(request.directory, "E:\\") << "the program's folder";
        EXPECT_EQ(request.showCommand, 1);
        EXPECT_TRUE(desk.desktop.messages.shown.empty());
    }
}

// A file goes to the desktop's other program for its type, never to the
// desktop's default, which may be this very program.
TEST(ShellCommands, HandTheFileToAnotherProgramOrSayThereIsNone) {
    using Action = std::function<void(main_window::Form1&)>;
    const struct {
        const char* name;
        const char* folder;
        Action act;
        const char* file;
    } cases[] = {
        {"double-click in a root", "C:\\", [](auto& f) { DoubleClickFileEntry(f.File1, "a.bmp"); }, "C:\\a.bmp"},
        {"double-click in a folder", "C:\\Pics", [](auto& f) { DoubleClickFileEntry(f.File1, "a.bmp"); },
         "C:\\Pics\\a.bmp"},
        {"edit the previewed file", "C:\\Pics",
         [](auto& f) {
             ClickFileEntry(f.File1, "b.bmp");
             Click(f.Image5);
         },
         "C:\\Pics\\b.bmp"},
        {"edit the show's picture, which is gone", "C:\\Pics",
         [](auto& f) {
             ClickFileEntry(f.File1, "b.bmp");
             f.Label8.setCaption("D:\\Show\\gone.bmp");
             Click(f.Image5);
         },
         "D:\\Show\\gone.bmp"},
    };
    for (const bool another : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (another ? "" : ", with no other program"));
            Desk desk;
            desk.Store("Toolbar", "1");
            for (const char* path : {"C:\\a.bmp", "C:\\Pics\\a.bmp", "C:\\Pics\\b.bmp"}) {
                desk.desktop.write(path, main_window::testing::Bmp(20, 10));
            }
            desk.desktop.shell.anotherProgram = another;
            desk.Start(c.folder);
            c.act(*desk.form);
            EXPECT_TRUE(desk.desktop.shell.requests.empty()) << "the desktop's default may be this program";
            EXPECT_EQ(desk.desktop.shell.elsewhere, QStringList{c.file});
            const QStringList expected = another ? QStringList() : QStringList{kNoOtherProgram};
            EXPECT_EQ(desk.desktop.messages.texts(), expected);
        }
    }
}

TEST(ShellCommands, WithNothingToOpenCallNoShell) {
    using Action = std::function<void(main_window::Form1&)>;
    const struct {
        const char* name;
        Action act;
        bool message;
    } cases[] = {
        {"edit with nothing previewed", [](auto& f) { Click(f.Image5); }, true},
        {"edit with the previewed name deselected",
         [](auto& f) {
             ClickFileEntry(f.File1, "b.bmp");
             Deselect(f.File1, "b.bmp");
             ASSERT_FALSE(f.Label4.Caption().isEmpty());
             ASSERT_EQ(f.File1.FileName(), "");
             Click(f.Image5);
         },
         false},
    };
    for (const auto& c : cases) {
        Desk desk;
        desk.Store("Toolbar", "1");
        desk.desktop.write("C:\\Pics\\b.bmp", main_window::testing::Bmp(20, 10));
        desk.Start("C:\\Pics");
        c.act(*desk.form);
        EXPECT_TRUE(desk.desktop.shell.requests.empty()) << c.name;
        EXPECT_TRUE(desk.desktop.shell.elsewhere.empty()) << c.name;
        const auto& shown = desk.desktop.messages.shown;
        ASSERT_EQ(shown.size(), c.message ? 1u : 0u) << c.name;
        if (c.message) {
            EXPECT_EQ(shown[0].text, "No File Selected!");
            EXPECT_EQ(shown[0].style, platform::vbOKOnly);
            EXPECT_EQ(shown[0].title, "Quorvane Preview 1.0");
        }
    }
}

}  // namespace
}  // namespace commands
