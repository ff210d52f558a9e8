#include "platform/ui/screen_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

namespace platform {

namespace {

// Sees Escape wherever in the window it was pressed, as key presses nobody
// took travel up to the window.
class EscapeFilter : public QObject {
public:
    EscapeFilter(std::function<void()> onEscape, QObject* parent) : QObject(parent), onEscape_(std::move(onEscape)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
        onEscape_();
        return true;
    }

private:
    std::function<void()> onEscape_;
};

}  // namespace

void CoverScreen(Form& form) {
    QWidget* window = form.widget();
    const QScreen* screen = QGuiApplication::primaryScreen();
    window->move(screen != nullptr ? screen->geometry().topLeft() : QPoint());
    window->setWindowState(Qt::WindowFullScreen);
}

void OnEscape(Form& form, std::function<void()> action) {
    QWidget* window = form.widget();
    window->installEventFilter(new EscapeFilter(std::move(action), window));
}

}  // namespace platform
