#include "platform/ui/screen_window.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>

#include <optional>

namespace platform {

namespace {

constexpr int kNotch = 120;  // eighths of a degree

// Watches the window and every widget in it. Keys are taken from the window
// alone, where the presses nobody took arrive, so none is seen twice; the
// mouse and the wheel from the widget under the pointer, which passes on
// what it does not take.
class ViewerFilter : public QObject {
public:
    ViewerFilter(ViewerInput input, QWidget* window) : QObject(window), input_(std::move(input)), window_(window) {}

    std::optional<QPoint> pointer;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            return object == window_ && input_.key && input_.key(static_cast<QKeyEvent*>(event)->key());
        case QEvent::Wheel: return wheel(*static_cast<QWheelEvent*>(event), object);
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: return mouse(*static_cast<QMouseEvent*>(event), object);
        default: return false;
        }
    }

private:
    QPoint InWindow(QPointF at, QObject* object) const {
        return static_cast<QWidget*>(object)->mapTo(window_, at.toPoint());
    }

    bool wheel(const QWheelEvent& event, QObject* object) {
        pointer = InWindow(event.position(), object);
        turned_ += event.angleDelta().y();
        const int notches = turned_ / kNotch;  // a touchpad turns in small steps
        turned_ -= notches * kNotch;
        if (notches != 0 && input_.wheel) input_.wheel(notches, event.modifiers() & Qt::ControlModifier, *pointer);
        return true;
    }

    bool mouse(const QMouseEvent& event, QObject* object) {
        const QPoint at = InWindow(event.position(), object);
        pointer = at;
        if (event.type() == QEvent::MouseButtonPress) {
            if (event.button() == Qt::LeftButton) pressedAt_ = at;
            dragging_ = false;
            return false;
        }
        if (event.type() == QEvent::MouseButtonRelease) {
            const bool dragged = dragging_;
            dragging_ = false;
            pressedAt_.reset();
            return dragged;  // a drag is no click
        }
        if (!pressedAt_ || !(event.buttons() & Qt::LeftButton)) return false;
        if (!dragging_ && (at - *pressedAt_).manhattanLength() < QApplication::startDragDistance()) return true;
        const QPoint by = at - (dragging_ ? last_ : *pressedAt_);
        dragging_ = true;
        last_ = at;
        if (input_.drag && !by.isNull()) input_.drag(by);
        return true;
    }

    ViewerInput input_;
    QWidget* window_;
    int turned_ = 0;
    std::optional<QPoint> pressedAt_;
    QPoint last_;
    bool dragging_ = false;
};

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

ViewerFilter* FilterOf(const Form& form) { return form.widget()->findChild<ViewerFilter*>(); }

}  // namespace

void CoverScreen(Form& form, const Form& over) {
    QWidget* window = form.widget();
    QScreen* screen = over.Screen();
    if (screen != nullptr) window->setScreen(screen);  // a compositor goes by the screen, not the position
    window->move(screen != nullptr ? screen->geometry().topLeft() : QPoint());
    window->setWindowState(Qt::WindowFullScreen);
}

void OnEscape(Form& form, std::function<void()> action) {
    QWidget* window = form.widget();
    window->installEventFilter(new EscapeFilter(std::move(action), window));
}

void TakeViewerInput(Form& form, ViewerInput input) {
    QWidget* window = form.widget();
    auto* filter = new ViewerFilter(std::move(input), window);
    window->installEventFilter(filter);
    for (QWidget* child : window->findChildren<QWidget*>()) {
        child->installEventFilter(filter);
        child->setMouseTracking(true);  // the pointer is known before any click
    }
    window->setMouseTracking(true);
}

QPoint LastPointer(const Form& form) {
    const ViewerFilter* filter = FilterOf(form);
    if (filter != nullptr && filter->pointer) return *filter->pointer;
    const QWidget* window = form.widget();
    return {window->width() / 2, window->height() / 2};
}

}  // namespace platform
