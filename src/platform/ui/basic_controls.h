#pragma once

#include "platform/picture_type/picture.h"
#include "platform/ui/control.h"

#include <QImage>
#include <QLine>

namespace platform {

class WorkService;

// A caption shown as plain text.
class Label : public Control {
public:
    // How a caption longer than the label shows. Where the middle is elided,
    // the whole caption is the label's tool tip.
    enum class Overflow {
        WrapAtBlanks,  // lines break at blanks, as designed
        OneLine,       // one line, widened into the container's spare width; beyond it the middle is elided
        WrapAnywhere,  // lines break at blanks or, in a long word, anywhere; the middle is elided when the box is full
    };

    Label(Container& parent, QString name, Place place, const QString& caption = {});
    QString Caption() const;
    void setCaption(const QString& caption);
    // With AutoSize on the label takes the size of its text.
    void setAutoSize(bool autoSize);
    void setOverflow(Overflow overflow);
    // The text as drawn: the caption, or its elided form.
    QString ShownText() const;

protected:
    void placeChanged() override { relayout(); }

private:
    void fitToText();
    void relayout();
    bool autoSize_ = false;
    Overflow overflow_ = Overflow::WrapAtBlanks;
};

// A picture shown in a rectangle: at its natural size with Stretch off (and
// the control takes that size), scaled to the control with Stretch on.
class Image : public Control {
public:
    Image(Container& parent, QString name, Place place);
    const PicturePtr& Picture() const { return picture_; }
    // An empty picture leaves the size alone; with Stretch off a picture gives its natural size.
    void setPicture(PicturePtr picture);
    // The same, with the picture's drawing at the size it will be shown, made
    // ahead: the first paint shows it sharp without rendering.
    void setPicture(PicturePtr picture, QImage drawing);
    bool Stretch() const { return stretch_; }
    // Enlarged four times or more, a picture's pixels are shown as squares,
    // also while a stand-in is scaled up.
    bool SquarePixels() const;
    // Turning Stretch off gives the control its picture's natural size again.
    void setStretch(bool stretch);
    // Tab reaches it (a click does not move the focus there); Space or Enter clicks it.
    void setKeyboardButton();
    void setBorderStyle(int style);  // 0 none, 1 fixed single
    int BorderStyle() const { return borderStyle_; }
    // Renders its pictures there, off the GUI thread, for pictures that may
    // take long to draw; the control paints each once it is ready.
    void RenderOffThread(WorkService& work) const;
    // Until its own rendering is ready, draws the other image's rendering of
    // the same picture, scaled.
    void StartFrom(const Image& other);
    // Shows the other image's picture from its rendering, scaled, without
    // rendering it: its sharp drawing is on its way through setPicture.
    void StandIn(const Image& other);
    // Device pixels per pixel where the control is shown.
    qreal DevicePixelRatio() const;

    Event Click;
    // Rendering off the GUI thread failed: the picture's file changed since it was loaded.
    Event RenderFailed;

private:
    void takeNaturalSize();

    PicturePtr picture_;
    bool stretch_ = false;
    int borderStyle_ = 0;
};

// A box with an optional picture drawn at its top-left corner, an inner scale
// in twips or pixels, and controls inside it.
class PictureBox : public Container {
public:
    enum class Scale { Twips, Pixels };
    PictureBox(Container& parent, QString name, Place place, int borderStyle = 1, Scale scale = Scale::Twips);

    QWidget* clientWidget() const override { return widget(); }
    QPoint clientOrigin() const override;
    // Inner size without the border, in the box's scale.
    float ScaleWidth() const;
    float ScaleHeight() const;
    const PicturePtr& Picture() const { return picture_; }
    void setPicture(PicturePtr picture);

    Event Click;

private:
    int borderPixels() const;
    PicturePtr picture_;
    int borderStyle_;
    Scale scale_;
};

class Frame : public Container {
public:
    Frame(Container& parent, QString name, Place place, const QString& caption = {});
};

class CommandButton : public Control {
public:
    CommandButton(Container& parent, QString name, Place place, const QString& caption);
    QString Caption() const;
    // A graphical button shows a picture instead of its caption.
    void setPicture(const PicturePtr& picture);
    void SetFocus();

    Event Click;
};

// A straight line between two points of its container, in twips.
class Line : public Control {
public:
    Line(Container& parent, QString name, QLineF twips, const QColor& color, int widthPixels);
};

}  // namespace platform
