#include "fullscreen/form2.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

#include <functional>

namespace fullscreen {

namespace {

using platform::Form;
using Place = platform::Control::Place;

Form::Design ViewerDesign() {
    Form::Design design;
    design.caption = QStringLiteral("Form8");
    design.clientTwips = {9600, 7200};
    design.border = Form::Border::None;
    design.minButton = false;
    design.maxButton = false;
    design.centred = false;
    design.showInTaskbar = false;
    return design;
}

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

Form2::Form2()
    : Form(QStringLiteral("Form2"), ViewerDesign()),
      Picture1(*this, "Picture1", Place{0, 0, 9615, 7215}, 0, platform::PictureBox::Scale::Pixels),
      Image1(Picture1, "Image1", Place{0, 0, 0, 0}) {
    // Menu text and window text are black in the standard scheme.
    setBackColor(Qt::black);
    Picture1.setBackColor(Qt::black);
    Picture1.setTabIndex(0);
    Picture1.setAccessibleName(QStringLiteral("Full screen view"));
    Image1.setAccessibleName(QStringLiteral("Picture"));
    Picture1.Click = [this] { Picture1_Click(); };
    Image1.Click = [this] { Image1_Click(); };

    // Without a window manager the full-screen state alone leaves the window
    // where and as large as it was, so it is also placed on the screen's corner
    // (its size follows the screen's as the viewer is opened).
    QWidget* window = widget();
    const QScreen* screen = QGuiApplication::primaryScreen();
    window->move(screen != nullptr ? screen->geometry().topLeft() : QPoint());
    window->setWindowState(Qt::WindowFullScreen);
    window->installEventFilter(new EscapeFilter([this] { Unload(); }, window));
}

void Form2::Image1_Click() { Unload(); }

void Form2::Picture1_Click() { Unload(); }

void Form2::Unload() {
    if (onClose) onClose();
}

}  // namespace fullscreen
