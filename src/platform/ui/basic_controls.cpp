#include "platform/ui/basic_controls.h"

#include "platform/ui/picture_view.h"
#include "platform/ui/pixels.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Images are lightweight in the toolkit but clickable; as buttons they can be
// pressed through assistive technology too. They take no focus, unless made
// buttons of the keyboard: then Tab reaches them and Space or Enter presses them.
class ImageWidget : public QAbstractButton {
public:
    ImageWidget(const Image& image, QWidget* parent)
        : QAbstractButton(parent),
          image_(image),
          view_([this] { update(); }, [&image] { image.RenderFailed.Raise(); }) {
        setFocusPolicy(Qt::NoFocus);
    }
    bool Clickable() const { return image_.Click.HasHandler(); }
    PictureView& view() { return view_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const PicturePtr& picture = image_.Picture();
        QRect target = rect();
        if (picture && !image_.Stretch()) {
            const QSizeF natural = picture->naturalTwips();
            target = QRect(0, 0, ToPixels(natural.width()), ToPixels(natural.height()));
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !image_.SquarePixels());
        view_.Draw(painter, picture, target, visibleRegion().boundingRect(), devicePixelRatioF());
        if (image_.BorderStyle() == 1) {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        if (hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

private:
    const Image& image_;
    PictureView view_;
};

PictureView& ViewOf(const Image& image) { return static_cast<ImageWidget*>(image.widget())->view(); }

// What assistive technology hears of an image: a button that can be pressed
// when a click does something, a picture otherwise.
class ImageAccessible : public QAccessibleWidget {
public:
    explicit ImageAccessible(ImageWidget* image) : QAccessibleWidget(image, QAccessible::Button) {}
    QAccessible::Role role() const override {
        return image()->Clickable() ? QAccessible::Button : QAccessible::Graphic;
    }
    QStringList actionNames() const override {
        return image()->Clickable() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& action) override {
        // Going through click() emits the same clicked signal as the mouse does, so both end in
        // Image's Click event.
        if (action == pressAction() && image()->Clickable()) image()->click();
    }

private:
    ImageWidget* image() const { return static_cast<ImageWidget*>(widget()); }
};

QAccessibleInterface* ImageAccessibleFactory(const QString&, QObject* object) {
    // Qt offers the factory objects of other classes too. The name it passes is ignored because
    // ImageWidget declares no Q_OBJECT and so reports its base class's name; only the cast tells
    // it apart. Null leaves the object to other factories.
    auto* image = dynamic_cast<ImageWidget*>(object);
    return image != nullptr ? new ImageAccessible(image) : nullptr;
}

// Picture boxes and frames raise Click for a press and release inside them.
class ClickableFrame : public QFrame {
public:
    ClickableFrame(const Event& click, const PicturePtr& picture, QWidget* parent)
        : QFrame(parent), click_(click), picture_(picture) {}

protected:
    void mousePressEvent(QMouseEvent* event) override { pressed_ = event->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool inside = rect().contains(event->position().toPoint());
        if (pressed_ && inside && event->button() == Qt::LeftButton) click_.RaiseFromUser();
        pressed_ = false;
    }
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        if (!picture_) return;
        QPainter painter(this);
        const QSizeF natural = picture_->naturalTwips();
        const QRect target(contentsRect().topLeft(), QSize(ToPixels(natural.width()), ToPixels(natural.height())));
        view_.Draw(painter, picture_, target, target, devicePixelRatioF());
    }

private:
    const Event& click_;
    const PicturePtr& picture_;
    PictureView view_;
    bool pressed_ = false;
};

// Lays a text out in lines of a width, breaking at blanks where it can and
// anywhere else where it must.
void LayOut(QTextLayout& layout, int width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A line has its text and height only once its width is set, so the height is added to y
        // after this. Each line starts where the previous one ended.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

bool FitsInLines(const QString& text, const QFont& font, QSize box) {
    QTextLayout layout(text, font);
    LayOut(layout, box.width());
    // Only the height is compared, since the layout wraps the text to the box's width.
    return layout.boundingRect().height() <= box.height();
}

// The text with as much of its start and end as fits the box, "…" between.
QString ElideMiddleInLines(const QString& text, const QFont& font, QSize box) {
    if (FitsInLines(text, font, box)) return text;
    const QString ellipsis(QChar(0x2026));
    // An odd count gives the extra character to the start: 5 keeps 3 from the start and 2 from the
    // end.
    auto kept = [&](qsizetype count) { return text.left(count - count / 2) + ellipsis + text.right(count / 2); };
    qsizetype fits = 0;
    qsizetype tooMany = text.size();
    // Halves the range between a count taken to fit and one known not to. If 6 of 10 characters
    // fit, the pair goes (0, 10), (5, 10), (5, 7), (6, 7) and 6 are kept, 3 on each side. Zero is
    // not tested, so a box too small for anything still gets the bare ellipsis.
    while (tooMany - fits > 1) {
        const qsizetype middle = (fits + tooMany) / 2;
        (FitsInLines(kept(middle), font, box) ? fits : tooMany) = middle;
    }
    return kept(fits);
}

// Draws its caption itself where the label's overflow is not Qt's own.
class LabelWidget : public QLabel {
public:
    LabelWidget(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}
    Label::Overflow overflow = Label::Overflow::WrapAtBlanks;
    QString shown;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (overflow == Label::Overflow::WrapAtBlanks) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        if (overflow == Label::Overflow::OneLine) {
            painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
            return;
        }
        QTextLayout layout(shown, font());
        // The same layout routine that measured the text in ElideMiddleInLines, so the lines break
        // here where they broke when the fit was decided.
        LayOut(layout, width());
        layout.draw(&painter, QPointF(0, 0));
    }
};

// `shade` laid over `under`, as an opaque colour: Qt fills a tall rectangle of
// a translucent colour on its pool of threads, which that would start.
QColor Over(const QColor& under, const QColor& shade) {
    // Each channel moves from `under` towards `shade` by the alpha's share: 240 under 117 at alpha
    // 50 of 255 gives 240 - 123 * 0.196, rounded to 216. The alpha of `under` is ignored.
    const double alpha = shade.alphaF();
    const auto mix = [alpha](int below, int above) {
        return static_cast<int>(std::lround(below + (above - below) * alpha));
    };
    return QColor(mix(under.red(), shade.red()), mix(under.green(), shade.green()), mix(under.blue(), shade.blue()));
}

// Fills the one-pixel ring just inside `outer`, without its corner pixels
// when `rounded`.
void FillRing(QPainter& painter, const QRect& outer, const QColor& colour, bool rounded) {
    // The sides leave out the top and bottom rows, so corners belong to the horizontal strips
    // alone and shortening those opens them. A rounded ring of 10 by 6 has strips of 8 and sides
    // of 4.
    const int cut = rounded ? 1 : 0;
    const int width = outer.width(), height = outer.height();
    painter.fillRect(outer.left() + cut, outer.top(), width - 2 * cut, 1, colour);
    painter.fillRect(outer.left() + cut, outer.bottom(), width - 2 * cut, 1, colour);
    painter.fillRect(outer.left(), outer.top() + 1, 1, height - 2, colour);
    painter.fillRect(outer.right(), outer.top() + 1, 1, height - 2, colour);
}

// A group box drawn as the toolkit's style draws it (a faint rounded outline
// over a shaded inner edge), but by hand: the style paints it from a picture it
// loads by guessing its format, which loads every image plugin, and scales on
// a pool of threads, all at the first paint of the window. The caption stands
// in from the frame's left edge, as the toolkit draws it, rather than at the
// very edge where a frame at a window's edge cuts it.
class FrameWidget : public QGroupBox {
public:
    FrameWidget(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const bool captioned = !option.text.isEmpty();
        PaintBorder(painter, captioned);
        if (!captioned) return;
        // The style gives the caption's place; only the indent is added to it.
        const QRect label = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
        painter.drawItemText(label.translated(kCaptionIndent, 0),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                             option.text, QPalette::WindowText);
    }

private:
    // The style's geometry and shades: the border starts below the caption's
    // line, one pixel in from the top and left edges.
    void PaintBorder(QPainter& painter, bool captioned) const {
        // The taller of the text and the style's indicator sets the caption's line: with heights
        // 16 and 13 the top is 3 + 16 = 19, and the outline starts at y = 20.
        const int top = kBorderMargin + (captioned ? std::max(fontMetrics().height(),
                                                              style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight))
                                                   : 0);
        const QColor background = palette().color(backgroundRole());
        const QRect outline = rect().adjusted(1, top + 1, 0, 0);
        FillRing(painter, outline, Over(background, QColor(0x75, 0x75, 0x75, 0x32)), true);
        // Each step goes one pixel further in, so outline, inner edge and fill cover separate
        // pixels and each shade is mixed with the plain background once.
        const QRect inner = outline.adjusted(1, 1, -1, -1);
        FillRing(painter, inner, Over(background, QColor(0, 0, 0, 0x07)), false);
        painter.fillRect(inner.adjusted(1, 1, -1, -1), Over(background, QColor(0, 0, 0, 0x03)));
    }

    static constexpr int kBorderMargin = 3;
    static constexpr int kCaptionIndent = 8;
};

// Enter and the keypad's Enter act on the focused button as a click does,
// with no button made the default one.
class PushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // A held key clicks once; its repeats are swallowed. Returning without the base class
            // keeps Enter from travelling on to the parent widget.
            if (!event->isAutoRepeat()) click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

class LineWidget : public QWidget {
public:
    LineWidget(QLineF line, QColor color, int width, QWidget* parent)
        : QWidget(parent), line_(line), color_(color), width_(width) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(color_, width_, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(line_);
    }

private:
    QLineF line_;
    QColor color_;
    int width_;
};

// The box around the line, with the line's width added above and below: a horizontal line has no
// height of its own and would otherwise have nothing to be drawn in. Normalizing allows the end
// points in either order.
Control::Place LinePlace(QLineF twips, int widthPixels) {
    const float pad = static_cast<float>(PixelsToTwips(widthPixels));
    const QRectF box = QRectF(twips.p1(), twips.p2()).normalized();
    return {static_cast<float>(box.left()), static_cast<float>(box.top()) - pad, static_cast<float>(box.width()),
            static_cast<float>(box.height()) + 2 * pad};
}

// Counterpart of LinePlace: the shift down by widthPixels matches the padding there, and the two
// must change together. The ends are mapped as given, not normalized, so a rising line keeps its
// slope.
QLineF LineInWidget(QLineF twips, int widthPixels) {
    const QRectF box = QRectF(twips.p1(), twips.p2()).normalized();
    auto toLocal = [&](QPointF p) {
        return QPointF(TwipsToPixels(p.x() - box.left()), TwipsToPixels(p.y() - box.top()) + widthPixels);
    };
    return {toLocal(twips.p1()), toLocal(twips.p2())};
}

}  // namespace

Label::Label(Container& parent, QString name, Place place, const QString& caption)
    : Control(parent, std::move(name), place, new LabelWidget(caption, parent.clientWidget()), false) {
    auto* label = static_cast<QLabel*>(widget());
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QString Label::Caption() const { return static_cast<QLabel*>(widget())->text(); }

void Label::setCaption(const QString& caption) {
    static_cast<QLabel*>(widget())->setText(caption);
    // Comes after setText because the fit is measured from the widget's text, and before relayout
    // so that eliding works with the new size.
    if (autoSize_) fitToText();
    relayout();
}

void Label::setOverflow(Overflow overflow) {
    overflow_ = overflow;
    // The mode is held twice, here for the layout and in the widget for painting; both must change
    // together.
    static_cast<LabelWidget*>(widget())->overflow = overflow;
    relayout();
}

QString Label::ShownText() const {
    return overflow_ == Overflow::WrapAtBlanks ? Caption() : static_cast<LabelWidget*>(widget())->shown;
}

void Label::relayout() {
    if (overflow_ == Overflow::WrapAtBlanks) return;
    auto* label = static_cast<LabelWidget*>(widget());
    const QString caption = Caption();
    const QFontMetrics metrics(label->font());
    if (overflow_ == Overflow::OneLine) {
        // Never narrower than designed nor shorter than a line; wider as far as the container allows.
        const QWidget* container = label->parentWidget();
        const int designed = ToPixels(Width());
        // right() is the last pixel inside, hence the + 1. With contents from 0 to 299 and the
        // label at 100, room is 200: a caption of 150 pixels designed at 80 gets 150, one of 260
        // gets 200 and is elided.
        const int room = container != nullptr ? container->contentsRect().right() + 1 - label->x() : designed;
        // The upper bound is raised to the designed width because clamp requires it not to lie
        // below the lower one, as it would when the label already reaches past the container.
        const int width = std::clamp(metrics.horizontalAdvance(caption), designed, std::max(designed, room));
        label->resize(width, std::max(ToPixels(Height()), metrics.height()));
        label->shown =
            metrics.horizontalAdvance(caption) <= width ? caption : metrics.elidedText(caption, Qt::ElideMiddle, width);
    } else {
        label->shown = ElideMiddleInLines(caption, label->font(), label->size());
    }
    // An empty text removes the tip again once the caption fits.
    label->setToolTip(label->shown == caption ? QString() : PlainToolTip(caption));
    label->update();
}

void Label::setAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    static_cast<QLabel*>(widget())->setWordWrap(!autoSize);
    if (autoSize_) fitToText();
}

// Measures the caption as a single line, which matches the word wrap that setAutoSize turns off.
// The position stays as it is.
void Label::fitToText() {
    const QFontMetrics metrics(widget()->font());
    const int width = metrics.horizontalAdvance(Caption());
    Move(Left(), Top(), static_cast<float>(PixelsToTwips(width)), static_cast<float>(PixelsToTwips(metrics.height())));
}

Image::Image(Container& parent, QString name, Place place)
    : Control(parent, std::move(name), place, new ImageWidget(*this, parent.clientWidget()), false) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ImageAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    QObject::connect(static_cast<ImageWidget*>(widget()), &QAbstractButton::clicked, context(),
                     [this] { Click.RaiseFromUser(); });
}

void Image::setPicture(PicturePtr picture) {
    // Must compare before the move below replaces the old picture. Setting the same picture again
    // keeps its rendering.
    if (picture != picture_) ViewOf(*this).Forget();  // a rendering under way is of no use now
    picture_ = std::move(picture);
    if (!stretch_) takeNaturalSize();
    widget()->update();
}

void Image::setStretch(bool stretch) {
    stretch_ = stretch;
    if (!stretch_) takeNaturalSize();
    widget()->update();
}

void Image::setPicture(PicturePtr picture, QImage drawing) {
    setPicture(std::move(picture));
    ViewOf(*this).StartWith(picture_, std::move(drawing), DevicePixelRatio());
}

bool Image::SquarePixels() const {
    if (!picture_ || !stretch_) return false;
    const QSizeF natural = picture_->naturalTwips();
    return natural.width() > 0 && Width() >= 4 * natural.width();
}

void Image::StandIn(const Image& other) {
    setPicture(other.Picture());
    ViewOf(*this).StandIn(ViewOf(other));
    widget()->update();
}

void Image::RenderOffThread(WorkService& work) const { ViewOf(*this).RenderOn(work); }

void Image::StartFrom(const Image& other) {
    ViewOf(*this).StartFrom(ViewOf(other));
    widget()->update();
}

qreal Image::DevicePixelRatio() const { return widget()->devicePixelRatioF(); }

void Image::setKeyboardButton() { widget()->setFocusPolicy(Qt::TabFocus); }

void Image::setBorderStyle(int style) {
    borderStyle_ = style;
    widget()->update();
}

void Image::takeNaturalSize() {
    // Without a picture there is no size to take, so the control keeps its present one.
    if (!picture_) return;
    const QSizeF natural = picture_->naturalTwips();
    Move(Left(), Top(), static_cast<float>(natural.width()), static_cast<float>(natural.height()));
}

PictureBox::PictureBox(Container& parent, QString name, Place place, int borderStyle, Scale scale)
    : Container(parent, std::move(name), place, new ClickableFrame(Click, picture_, parent.clientWidget()), true),
      borderStyle_(borderStyle),
      scale_(scale) {
    auto* frame = static_cast<QFrame*>(widget());
    frame->setFrameStyle(borderStyle == 1 ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    frame->setLineWidth(borderPixels());
    frame->setFocusPolicy(Qt::StrongFocus);
    frame->setAutoFillBackground(true);
}

// Width of the border on each side. The frame's line width, the client origin and the inner scale
// all use it, so they stay in agreement.
int PictureBox::borderPixels() const { return borderStyle_ == 1 ? 2 : 0; }

QPoint PictureBox::clientOrigin() const { return {borderPixels(), borderPixels()}; }

float PictureBox::ScaleWidth() const {
    // The border counts on both sides: 200 pixels with border style 1 leave 200 - 2 * 2 = 196.
    const int inner = ToPixels(Width()) - 2 * borderPixels();
    return static_cast<float>(scale_ == Scale::Twips ? PixelsToTwips(inner) : inner);
}

float PictureBox::ScaleHeight() const {
    const int inner = ToPixels(Height()) - 2 * borderPixels();
    return static_cast<float>(scale_ == Scale::Twips ? PixelsToTwips(inner) : inner);
}

void PictureBox::setPicture(PicturePtr picture) {
    picture_ = std::move(picture);
    widget()->update();
}

Frame::Frame(Container& parent, QString name, Place place, const QString& caption)
    : Container(parent, std::move(name), place, new FrameWidget(caption, parent.clientWidget()), true) {
    widget()->setAutoFillBackground(true);  // frames hide what lies beneath them
}

CommandButton::CommandButton(Container& parent, QString name, Place place, const QString& caption)
    : Control(parent, std::move(name), place, new PushButton(caption, parent.clientWidget()), true) {
    auto* button = static_cast<QPushButton*>(widget());
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, context(), [this] { Click.RaiseFromUser(); });
}

QString CommandButton::Caption() const { return static_cast<QPushButton*>(widget())->text(); }

// The picture is dereferenced at once, so it must not be null. Caption() returns an empty text
// afterwards, as the button's text is cleared.
void CommandButton::setPicture(const PicturePtr& picture) {
    auto* button = static_cast<QPushButton*>(widget());
    const QSizeF natural = picture->naturalTwips();
    const QSize size(ToPixels(natural.width()), ToPixels(natural.height()));
    // Rendered at twice the size and marked with ratio 2, so it keeps its size on screen but has
    // detail for dense displays: a 32 by 32 icon holds 64 by 64 pixels.
    QImage image = picture->render(size * 2, {});
    image.setDevicePixelRatio(2);
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    button->setIconSize(size);
    button->setText({});
}

void CommandButton::SetFocus() { widget()->setFocus(Qt::OtherFocusReason); }

Line::Line(Container& parent, QString name, QLineF twips, const QColor& color, int widthPixels)
    : Control(parent, std::move(name), LinePlace(twips, widthPixels),
              new LineWidget(LineInWidget(twips, widthPixels), color, widthPixels, parent.clientWidget()), false) {}

}  // namespace platform
