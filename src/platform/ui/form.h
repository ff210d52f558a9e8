#pragma once

#include "platform/ui/control.h"

#include <QIcon>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QScreen;
class QWidget;

namespace platform {

// A top-level window with a fixed design: caption, border, buttons, client
// size in twips and where it opens. Width and height are the client size.
class Form : public Container {
public:
    enum class Border { None, FixedSingle, Sizable, FixedDialog };
    struct Design {
        QString caption;
        QSize clientTwips;
        Border border = Border::Sizable;
        bool minButton = true;
        bool maxButton = true;
        bool centred = true;
        bool showInTaskbar = true;
        // The window maps as it is made, and its controls are built into it
        // while the window system shows it: a start-up window then appears
        // before the work that fills it. Nothing is drawn until the event loop
        // runs, so its first frame is the window filled.
        bool mapsAtOnce = false;
        QIcon icon;
    };

    Form(QString name, const Design& design);
    ~Form() override;

    QString Caption() const;
    void setCaption(const QString& caption);
    std::uintptr_t hWnd() const;
    float ScaleWidth() const { return Width(); }
    float ScaleHeight() const { return Height(); }

    // Shows the window modeless; one already shown is brought forward (and
    // back from the task bar). A window designed to open centred opens
    // centred on the screen `over` is on, else on the primary screen.
    void Show(const Form* over = nullptr);
    // The screen the window is on (or opens on), or nullptr when there is none.
    QScreen* Screen() const;
    // Closes the window as its close box does.
    void Close();
    // A file or folder dropped on the window goes to `open` as a file:// address.
    void AcceptDrops(std::function<void(const QString&)> open);

    // Runs once when the form is loaded, before it is first shown.
    virtual void Form_Load() {}
    // Runs when the window is first shown and on every change of its size.
    virtual void Form_resize() {}

    // What closing the window by its close box does (the instance unloads it).
    std::function<void()> onClose;
    // Lays the controls on top of each other and in tab order; called once the
    // controls exist.
    void finishDesign();

protected:
    void placeChanged() override;

private:
    class Window;
    void map(const Form* over);
    QString caption_;
    bool centred_;
    bool shownOnce_ = false;
    std::vector<Control*> tabOrder_;
    std::function<void(const QString&)> openDropped_;
};

// Moves a window that is about to open so that it opens centred on the
// screen's free area, its top-left corner kept on it.
void CentreOn(QWidget& window, const QScreen& screen);

// Runs `work` once on the GUI thread, just after the first frame of any window
// has been drawn: for what the window system wants but the user need not wait
// for.
void AfterFirstFrame(std::function<void()> work);

}  // namespace platform
