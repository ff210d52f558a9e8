#include "platform/ui/control.h"

#include "platform/core/event_guard.h"
#include "platform/ui/pixels.h"

#include <QComboBox>
#include <QPalette>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

namespace platform {
namespace {

// A side of a few twips still shows a pixel: a picture 65535 pixels wide and
// one high, fitted into the preview, is a line, not nothing.
int ShownPixels(float twips) { return twips > 0 ? std::max(1, ToPixels(twips)) : 0; }

}  // namespace

QString PlainToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap) : text;
}

void Event::RaiseFromUser() const {
    RunFromEventLoop("A user's action", [this] { Raise(); });
}

Control::Control(Container& parent, QString name, Place place, QWidget* widget, bool windowed)
    : name_(std::move(name)), parent_(&parent), widget_(widget), place_(place), windowed_(windowed) {
    Q_ASSERT(widget_->parentWidget() == parent.clientWidget());
    widget_->setObjectName(name_);
    parent.adopt(*this);
    applyPlace();
    // In a window already on screen a control shows with its form's Show,
    // once built: shown now it would be laid out half made.
    if (!parent.clientWidget()->isVisible()) widget_->show();
}

Control::Control(QString name, QWidget* widget) : name_(std::move(name)), widget_(widget) {
    widget_->setObjectName(name_);
}

Control::~Control() = default;

void Control::setVisible(bool visible) {
    visible_ = visible;
    if (parent_ != nullptr) widget_->setVisible(visible && !coveredForGood_);
}

// A widget of its own window, never shown, has no place in its form's
// accessibility tree: assistive technology does not even list it as hidden.
void Control::setCoveredForGood() {
    coveredForGood_ = true;
    widget_->setWindowFlag(Qt::Window);
    widget_->hide();
}

void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    widget_->setEnabled(enabled);
}

void Control::setLeft(float left) { Move(left, place_.top, place_.width, place_.height); }
void Control::setWidth(float width) { Move(place_.left, place_.top, width, place_.height); }
void Control::setHeight(float height) { Move(place_.left, place_.top, place_.width, height); }
void Control::Move(float left, float top) { Move(left, top, place_.width, place_.height); }

void Control::Move(float left, float top, float width, float height) {
    place_ = {left, top, std::max(0.0f, width), std::max(0.0f, height)};
    applyPlace();
    placeChanged();
}

void Control::applyPlace() {
    if (parent_ == nullptr) return;
    const QPoint origin = parent_->clientOrigin();
    widget_->setGeometry(origin.x() + ToPixels(place_.left), origin.y() + ToPixels(place_.top),
                         ShownPixels(place_.width), ShownPixels(place_.height));
}

void Control::setToolTipText(const QString& text) {
    toolTip_ = text;
    widget_->setAccessibleName(text);
    applyToolTip();
}

void Control::setShortcutText(const QString& keys) {
    shortcut_ = keys;
    applyToolTip();
}

void Control::applyToolTip() {
    const QString text = shortcut_.isEmpty() ? toolTip_ : toolTip_ + QStringLiteral(" (") + shortcut_ + u')';
    widget_->setToolTip(PlainToolTip(text));
}

namespace {

// The face the forms were designed on: the standard scheme's dialog grey.
const QColor kDesignFace(240, 240, 240);

void Paint(QWidget& widget, std::initializer_list<QPalette::ColorRole> roles, const QColor& color) {
    QPalette palette = widget.palette();
    for (auto role : roles) palette.setColor(role, color);
    widget.setPalette(palette);
}

constexpr std::initializer_list<QPalette::ColorRole> kBackRoles = {QPalette::Window, QPalette::Base, QPalette::Button};
constexpr std::initializer_list<QPalette::ColorRole> kForeRoles = {QPalette::WindowText, QPalette::Text,
                                                                   QPalette::ButtonText};

}  // namespace

void Control::setBackColor(const QColor& color) {
    ownBack_ = true;
    Paint(*widget_, kBackRoles, color);
    widget_->setAutoFillBackground(true);
    if (!ownFore_) Paint(*widget_, kForeRoles, Qt::black);
}

void Control::setForeColor(const QColor& color) {
    ownFore_ = true;
    Paint(*widget_, kForeRoles, color);
    if (ownBack_) return;
    Paint(*widget_, kBackRoles, kDesignFace);
    widget_->setAutoFillBackground(true);
}

QFont Control::font() const { return widget_->font(); }

void Control::setFont(const QFont& font) { widget_->setFont(font); }

void Control::setAccessibleName(const QString& name) {
    widget_->setAccessibleName(name);
    // Qt names a drop-down list by its current text on Linux; what the list is
    // for then reaches assistive technology as its description.
    if (qobject_cast<QComboBox*>(widget_) != nullptr) widget_->setAccessibleDescription(name);
}

void Container::restack() {
    // raise() puts a widget on top, so go from the bottom of the stack upwards.
    for (bool windowed : {false, true}) {
        for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
            if ((*it)->Windowed() == windowed) (*it)->widget()->raise();
        }
    }
    for (Control* child : children_) {
        if (auto* container = dynamic_cast<Container*>(child)) container->restack();
    }
}

}  // namespace platform
