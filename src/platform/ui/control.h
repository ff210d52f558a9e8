#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

class QWidget;

namespace platform {

class Container;

// An event a handler can be attached to; raising it runs the handler at once,
// nested, before the statement that raised it returns. An event has one
// handler: attaching a second one while the first is attached is a
// programming error (std::logic_error); assigning nullptr detaches.
class Event {
public:
    void operator=(std::function<void()> handler) {
        if (handler && handler_)
            throw std::logic_error("an event has one handler; detach the first before attaching another");
        handler_ = std::move(handler);
    }
    void Raise() const {
        if (handler_) handler_();
    }
    // For the user's own input: a failure no handler recovered from ends here,
    // leaving the program running.
    void RaiseFromUser() const;
    bool HasHandler() const { return static_cast<bool>(handler_); }

private:
    std::function<void()> handler_;
};

// What every control has: a name, a place and size in twips inside its
// container, visibility, enabled state, a tool tip and a tab index. The
// values asked for are kept as given; the widget is placed on whole pixels.
class Control {
public:
    struct Place {
        float left = 0, top = 0, width = 0, height = 0;
    };

    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const QString& Name() const { return name_; }
    QWidget* widget() const { return widget_; }
    Container* parentContainer() const { return parent_; }

    bool Visible() const { return visible_; }
    void setVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    float Left() const { return place_.left; }
    float Top() const { return place_.top; }
    float Width() const { return place_.width; }
    float Height() const { return place_.height; }
    void setLeft(float left);
    void setWidth(float width);
    void setHeight(float height);
    void Move(float left, float top);
    void Move(float left, float top, float width, float height);

    // The design covers this control for good (a hidden list beneath the one
    // shown, a label beneath the toolbar): it keeps its visibility in the
    // program's model, but its widget never shows, so neither assistive
    // technology nor the Tab key meets it.
    void setCoveredForGood();

    QString ToolTipText() const { return toolTip_; }
    void setToolTipText(const QString& text);
    // The key of the control's command, named after its tool tip ("Full Screen View (F11)").
    void setShortcutText(const QString& keys);
    int TabIndex() const { return tabIndex_; }
    void setTabIndex(int index) { tabIndex_ = index; }

    // Frames, picture boxes, lists, buttons and combo boxes are windowed and lie
    // above the labels, images and lines of the same container.
    bool Windowed() const { return windowed_; }

    // A back colour of the design comes with a text colour that reads on it
    // (black, unless the design gives one), and a text colour with the face it
    // was designed on; whatever the design leaves alone follows the theme.
    void setBackColor(const QColor& color);
    void setForeColor(const QColor& color);
    QFont font() const;
    void setFont(const QFont& font);
    void setAccessibleName(const QString& name);

protected:
    // The widget is built inside parent.clientWidget(), so that each part of it
    // takes the form's font as it is made: handed a parent later, a widget
    // carries the font change through every part again (a tenth of the start-up).
    Control(Container& parent, QString name, Place place, QWidget* widget, bool windowed);
    void applyToolTip();
    // For a form, which is its own container and has no parent.
    Control(QString name, QWidget* widget);
    virtual void placeChanged() {}
    void applyPlace();
    // The context of the widget's signal connections, which end with the
    // control: the widget tree outlives its controls.
    QObject* context() { return &context_; }

private:
    QString name_;
    Container* parent_ = nullptr;
    QWidget* widget_;
    QObject context_;
    Place place_;
    bool visible_ = true;
    bool enabled_ = true;
    bool windowed_ = true;
    bool coveredForGood_ = false;
    bool ownBack_ = false;
    bool ownFore_ = false;
    int tabIndex_ = 0;
    QString toolTip_;
    QString shortcut_;
};

// A control that holds others (a form, a frame, a picture box). Children are
// added in their stored order.
class Container : public Control {
public:
    // The widget children are placed in, and where (0, 0) of the inner area lies in it.
    virtual QWidget* clientWidget() const { return widget(); }
    virtual QPoint clientOrigin() const { return {}; }

    void adopt(Control& child) { children_.push_back(&child); }
    const std::vector<Control*>& children() const { return children_; }
    // Stacks the children: windowed ones above the others, and among those of
    // one kind the one stored first on top. Recurses into child containers.
    void restack();

protected:
    using Control::Control;

private:
    std::vector<Control*> children_;
};

}  // namespace platform
