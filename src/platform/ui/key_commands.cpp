#include "platform/ui/key_commands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform {

namespace {

QKeyCombination Pressed(const QKeyEvent& event) {
    const int key = event.key() == Qt::Key_Enter ? Qt::Key_Return : event.key();
    return QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, static_cast<Qt::Key>(key));
}

// Sees the form's key presses before the focused control does, so that a
// control's own use of a key (a list's Ctrl+C, a drop-down's Space) gives way
// to the window's command while the command applies.
class KeyFilter : public QObject {
public:
    KeyFilter(QWidget* window, std::vector<KeyCommand> commands)
        : QObject(window), window_(window), commands_(std::move(commands)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        if (static_cast<QWidget*>(watched)->window() != window_) return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        for (const KeyCommand& command : commands_) {
            if (command.key.count() != 1 || command.key[0] != Pressed(key)) continue;
            if (command.applies && !command.applies()) continue;
            if (!key.isAutoRepeat()) Run(command);
            return true;
        }
        return false;
    }

private:
    // As for the user's other input, nothing may escape into the toolkit's event code.
    static void Run(const KeyCommand& command) {
        try {
            command.run();
        } catch (const std::exception&) {}
    }
    QWidget* window_;
    std::vector<KeyCommand> commands_;
};

}  // namespace

void AddKeyCommands(Form& form, std::vector<KeyCommand> commands) { new KeyFilter(form.widget(), std::move(commands)); }

bool FocusIsOnButton(const Form& form) {
    return qobject_cast<const QAbstractButton*>(form.widget()->focusWidget()) != nullptr;
}

// The window's focus, which its key presses go to, whether or not it is the active window.
bool HasFocus(const Control& control) { return control.widget()->window()->focusWidget() == control.widget(); }

}  // namespace platform
