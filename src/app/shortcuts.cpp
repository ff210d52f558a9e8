#include "app/shortcuts.h"

#include "app/program.h"
#include "platform/ui/key_commands.h"

#include <QKeySequence>

namespace app {

namespace {

bool ShowExists(const Windows& w) {
    const slideshow::State state = w.slideShow.state();
    return state == slideshow::State::Running || state == slideshow::State::Paused;
}

bool DialogOpen(Windows& w) {
    return w.about.form3().Loaded() || w.copy.form7().Loaded() || w.slideShow.speedDialog().Loaded();
}

}  // namespace

std::vector<Shortcut> MainWindowShortcuts(Windows& w) {
    main_window::Form1& f = w.form1;
    return {
        {"F11", {&f.Image3}, {}, [&w] { w.fullScreen.Image3_Click(); }},
        {"Return", {}, [&f] { return platform::HasFocus(f.File1); }, [&w] { w.fullScreen.Image3_Click(); }},
        {"F5", {&f.Image9}, {}, [&w] { w.slideShow.Image9_Click(); }},
        // Space presses a button that has the focus; elsewhere it pauses or plays a show.
        {"Space",
         {&f.Image8, &f.Image7},
         [&w] { return ShowExists(w) && !platform::FocusIsOnButton(w.form1); },
         [&w] {
             if (w.form1.Image7.Visible()) {
                 w.slideShow.Image7_Click();
             } else {
                 w.slideShow.Image8_Click();
             }
         }},
        // Escape closes a dialog first; with none open it cancels the show.
        {"Esc", {&f.Image11}, [&w] { return ShowExists(w) && !DialogOpen(w); }, [&w] { w.slideShow.Image11_Click(); }},
        {"Ctrl+T", {&f.Image4}, [&f] { return f.Image4.Enabled(); }, [&w] { w.commands.Image4_Click(); }},
        {"Ctrl+Shift+C", {&f.Image12}, {}, [&w] { w.copy.Image12_Click(); }},
        {"Ctrl+E", {&f.Image5}, {}, [&w] { w.commands.Image5_Click(); }},
        {"Ctrl+Shift+O", {&f.Image2}, {}, [&w] { w.commands.Image2_Click(); }},
        {"Ctrl+O", {}, [&f] { return f.File1.Enabled(); }, [&w] { w.commands.File1_DblClick(); }},
        {"Ctrl+C", {}, {}, [&w] { w.files.CopyToClipboard(); }},
        {"Del", {}, [&f] { return f.File1.Enabled(); }, [&w] { w.files.MoveToTrash(); }},
        {"F1", {&f.Image6}, {}, [&w] { w.about.Image6_Click(); }},
        {"Ctrl+Q", {}, {}, [&f] { f.Close(); }},
    };
}

void AttachShortcuts(Windows& windows) {
    std::vector<platform::KeyCommand> commands;
    for (Shortcut& shortcut : MainWindowShortcuts(windows)) {
        const QKeySequence key(QString::fromLatin1(shortcut.keys));
        for (platform::Control* button : shortcut.buttons)
            button->setShortcutText(key.toString(QKeySequence::NativeText));
        commands.push_back({key, std::move(shortcut.applies), std::move(shortcut.run)});
    }
    platform::AddKeyCommands(windows.form1, std::move(commands));
}

}  // namespace app
