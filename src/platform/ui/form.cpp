#include "platform/ui/form.h"

#include "platform/ui/pixels.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

Qt::WindowFlags FlagsOf(const Form::Design& design) {
    Qt::WindowFlags flags = design.showInTaskbar ? Qt::Window : Qt::Dialog;
    if (design.border == Form::Border::None) return flags | Qt::FramelessWindowHint;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (design.minButton) flags |= Qt::WindowMinimizeButtonHint;
    if (design.maxButton) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

void CollectFocusable(const Container& container, std::vector<Control*>& out) {
    for (Control* child : container.children()) {
        if (child->widget()->focusPolicy() != Qt::NoFocus && !child->widget()->isWindow()) out.push_back(child);
        if (auto* inner = dynamic_cast<Container*>(child)) CollectFocusable(*inner, out);
    }
}

// The forms were laid out for a font of 13-pixel lines in which "File's
// Date:" is 52 pixels wide; take the roomiest installed sans-serif face that
// keeps to those metrics, so labels never run into each other.
// Every face and size measured loads a font engine, and a face that is not
// installed sends fontconfig looking for a stand-in: together the dearest
// work of the start-up. So the choice is made once, a face stops at its first
// size that fits (smaller ones are narrower), and the search stops at a face
// as wide as the column allows, since none can be roomier.
QFont DesignFont() {
    static const std::pair<QString, int> chosen = [] {
        constexpr int kWidest = 54;
        const QString sample = QStringLiteral("File's Date:");
        std::pair<QString, int> best;
        int bestWidth = 0;
        for (const char* family :
             {"DejaVu Sans Condensed", "Liberation Sans Narrow", "Liberation Sans", "Sans Serif"}) {
            for (int pixels = 11; pixels >= 9; --pixels) {
                QFont font(QString::fromLatin1(family));
                font.setPixelSize(pixels);
                const int width = QFontMetrics(font).horizontalAdvance(sample);
                if (width > kWidest) continue;
                if (width > bestWidth) {
                    best = {font.family(), pixels};
                    bestWidth = width;
                }
                break;
            }
            if (bestWidth == kWidest) break;
        }
        return best;
    }();
    if (chosen.first.isEmpty()) return {};
    QFont font(chosen.first);
    font.setPixelSize(chosen.second);
    return font;
}

// The first local file or folder a drag carries, as a file:// address.
QString DroppedPlace(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return {};
    const QUrl url = data->urls().first();
    return url.isLocalFile() ? url.toString(QUrl::FullyEncoded) : QString();
}

}  // namespace

class Form::Window : public QWidget {
public:
    explicit Window(Form& form) : form_(form) {}

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (form_.openDropped_ && !DroppedPlace(event->mimeData()).isEmpty()) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        const QString place = DroppedPlace(event->mimeData());
        if (!form_.openDropped_ || place.isEmpty()) return;
        event->acceptProposedAction();
        form_.openDropped_(place);
    }
    void resizeEvent(QResizeEvent*) override { form_.Form_resize(); }
    // The focus frame shows from the start, not only once Tab has been
    // pressed; showing a window clears the mark, so it is set here.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        setAttribute(Qt::WA_KeyboardFocusChange);
    }
    void changeEvent(QEvent* event) override {
        // Minimizing and restoring count as size changes.
        if (event->type() == QEvent::WindowStateChange) form_.Form_resize();
        QWidget::changeEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        if (form_.onClose) form_.onClose();
    }

private:
    Form& form_;
};

Form::Form(QString name, const Design& design)
    : Container(std::move(name), new Window(*this)), centred_(design.centred) {
    QWidget* window = widget();
    window->setWindowFlags(FlagsOf(design));
    setCaption(design.caption);
    if (!design.icon.isNull()) window->setWindowIcon(design.icon);
    if (design.border == Border::None) window->setAutoFillBackground(true);
    Move(0, 0, static_cast<float>(design.clientTwips.width()), static_cast<float>(design.clientTwips.height()));
    if (design.border != Border::Sizable) window->setFixedSize(window->size());
    if (design.mapsAtOnce) map(nullptr);
    // Set before any control is built, so that none carries a change of font.
    window->setFont(DesignFont());
}

Form::~Form() { delete widget(); }

QString Form::Caption() const { return caption_; }

// "[*]" would be taken for the window's modified-mark; doubled it shows as it is.
void Form::setCaption(const QString& caption) {
    caption_ = caption;
    widget()->setWindowTitle(QString(caption).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

std::uintptr_t Form::hWnd() const { return static_cast<std::uintptr_t>(widget()->winId()); }

void Form::placeChanged() {
    QWidget* window = widget();
    const QSize size(ToPixels(Width()), ToPixels(Height()));
    if (window->minimumSize() == window->maximumSize()) window->setFixedSize(size);
    window->resize(size);
}

QScreen* Form::Screen() const {
    QScreen* screen = widget()->screen();
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// Places the window where it opens, the first time (centred on the screen
// `over` is on, else on the primary one), and maps it.
void Form::map(const Form* over) {
    QWidget* window = widget();
    if (centred_) {
        if (const QScreen* screen = over != nullptr ? over->Screen() : QGuiApplication::primaryScreen()) {
            CentreOn(*window, *screen);
        }
    }
    window->show();
}

void CentreOn(QWidget& window, const QScreen& screen) {
    const QRect area = screen.availableGeometry();
    QRect frame(QPoint(), window.size());
    frame.moveCenter(area.center());
    window.move(std::max(area.left(), frame.left()), std::max(area.top(), frame.top()));
}

void Form::Show(const Form* over) {
    QWidget* window = widget();
    const bool first = !shownOnce_;
    shownOnce_ = true;
    const bool mappedAtOnce = first && window->isVisible();
    if (first && !mappedAtOnce) map(over);
    // Those built into the mapped window show now, together.
    for (Control* child : children()) child->setVisible(child->Visible());
    // Its resize at the map came before it was built.
    if (mappedAtOnce) Form_resize();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    // The window opens with the focus on the first control in tab order that can take it.
    if (first) {
        const auto takes = [](const Control* c) { return c->widget()->isVisible() && c->widget()->isEnabled(); };
        const auto it = std::find_if(tabOrder_.begin(), tabOrder_.end(), takes);
        if (it != tabOrder_.end()) (*it)->widget()->setFocus(Qt::OtherFocusReason);
    }
    if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {  // headless: there is nothing to raise
        window->raise();
        window->activateWindow();
    }
}

void Form::Close() { widget()->close(); }

void Form::AcceptDrops(std::function<void(const QString&)> open) {
    openDropped_ = std::move(open);
    widget()->setAcceptDrops(true);
}

void Form::finishDesign() {
    restack();
    std::vector<Control*> focusable;
    CollectFocusable(*this, focusable);
    std::stable_sort(focusable.begin(), focusable.end(),
                     [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });
    for (std::size_t i = 1; i < focusable.size(); ++i) {
        QWidget::setTabOrder(focusable[i - 1]->widget(), focusable[i]->widget());
    }
    tabOrder_ = std::move(focusable);
}

namespace {

// Watches every event until the first paint; the work then runs once the
// event loop is back, after the painted frame has gone to the screen.
class FirstFrameWatch final : public QObject {
public:
    explicit FirstFrameWatch(std::function<void()> work) : QObject(qApp), work_(std::move(work)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, qApp, std::move(work_));
        deleteLater();
        return false;
    }

private:
    std::function<void()> work_;
};

}  // namespace

void AfterFirstFrame(std::function<void()> work) { new FirstFrameWatch(std::move(work)); }

}  // namespace platform
