#include "fullscreen/full_screen.h"

#include "main_window/fit.h"
#include "platform/core/twips.h"

namespace fullscreen {

namespace {

// The picture's place on the screen in pixels: scaled down to the box (width
// test, then height test), then centred on half the screen's size.
main_window::Fit FitOnScreen(float width, float height, float boxWidth, float boxHeight, QSize screenTwips) {
    main_window::Fit fit = main_window::ScaleDown(width, height, boxWidth, boxHeight, boxWidth, boxHeight);
    fit.left = static_cast<float>(screenTwips.width()) / 30 - fit.width / 2;
    fit.top = static_cast<float>(screenTwips.height()) / 30 - fit.height / 2;
    return fit;
}

}  // namespace

FullScreen::FullScreen(main_window::Form1& form)
    : form1_(form),
      form2_([this] {
          auto viewer = std::make_unique<Form2>(form1_.services);
          viewer->Image1.RenderFailed = [this] { form1_.PreviewRenderFailed(); };
          return viewer;
      }),
      followsPreview_(form1_.browse.shownChanged.Subscribe([this] { PreviewChanged(); })) {
    form1_.Image1.Click = [this] { Image1_Click(); };
    form1_.Picture1.Click = [this] { Picture1_Click(); };
    form1_.Image3.Click = [this] { Image3_Click(); };
}

FullScreen::~FullScreen() {
    form1_.Image1.Click = nullptr;
    form1_.Picture1.Click = nullptr;
    form1_.Image3.Click = nullptr;
}

// An empty preview has nothing to show: said, rather than a black screen.
void FullScreen::Image1_Click() {
    if (form1_.Label4.Caption().isEmpty()) {
        platform::MsgBox(form1_.services, QStringLiteral("No File Selected!"), platform::vbOKOnly);
        return;
    }
    Form2& viewer = form2_.Load();
    viewer.setCaption(QStringLiteral("Quorvane Preview - ") + PictureName());
    const QSize screen = form1_.services.screen.SizeTwips();
    const auto screenWidth = static_cast<float>(screen.width());
    const auto screenHeight = static_cast<float>(screen.height());
    viewer.setHeight(screenHeight);
    viewer.setWidth(screenWidth);
    viewer.Picture1.setHeight(screenHeight);
    viewer.Picture1.setWidth(screenWidth);
    form2_.Show();
    viewer.Image1.setVisible(false);
    // The very picture of the preview, shared: it is drawn at the viewer's own
    // size, and a later preview replaces the main window's picture, not this one.
    viewer.Image1.setPicture(form1_.Image1.Picture());
    shownPath_ = form1_.browse.shown().path;
    // Shown at once from the preview's drawing, scaled, until the sharp one
    // is drawn off the GUI thread; a click meanwhile closes the viewer at once.
    viewer.Image1.StartFrom(form1_.Image1);
    viewer.Image1.setStretch(false);
    FitAndCentre(viewer, screen);
    viewer.Image1.setVisible(true);
}

void FullScreen::Picture1_Click() { Image1_Click(); }

void FullScreen::Image3_Click() { Image1_Click(); }

// The name the main window's caption gives the picture it shows (a slide's or the previewed file's).
QString FullScreen::PictureName() const {
    const QString named = main_window::kCaption + QStringLiteral(" - ");
    const QString caption = form1_.Caption();
    return caption.startsWith(named) ? caption.mid(named.size()) : QString();
}

// The file shown was written anew and the preview has its new picture (its
// labels still name the file, as a click would have emptied them): the open
// viewer shows it too, drawn sharp at its own size.
void FullScreen::PreviewChanged() {
    const Form2* viewer = form2_.get();
    const auto& shown = form1_.browse.shown();
    if (viewer == nullptr || !shown.picture || shown.path.isEmpty() || shown.path != shownPath_) return;
    if (form1_.Label4.Caption().isEmpty()) return;
    if (viewer->Image1.Picture() != shown.picture) Image1_Click();
}

// The box measures in pixels, the image control in twips.
void FullScreen::FitAndCentre(Form2& viewer, QSize screenTwips) {
    platform::Image& image = viewer.Image1;
    constexpr float kTwips = platform::kTwipsPerPixel;
    const main_window::Fit fit = FitOnScreen(image.Width() / kTwips, image.Height() / kTwips,
                                             viewer.Picture1.ScaleWidth(), viewer.Picture1.ScaleHeight(), screenTwips);
    image.Move(fit.left * kTwips, fit.top * kTwips, fit.width * kTwips, fit.height * kTwips);
    if (fit.stretched) image.setStretch(true);
}

}  // namespace fullscreen
