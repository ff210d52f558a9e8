#include "fullscreen/full_screen.h"

#include "main_window/fit.h"
#include "platform/core/error.h"
#include "platform/core/memory.h"
#include "platform/core/paths.h"
#include "platform/core/twips.h"
#include "platform/files/drive_table.h"
#include "platform/ui/screen_window.h"

#include <algorithm>

namespace fullscreen {

namespace {

constexpr float kTwips = platform::kTwipsPerPixel;

}  // namespace

FullScreen::FullScreen(main_window::Form1& form)
    : form1_(form), preparer_(form.services.work), form2_([this] {
          auto viewer = std::make_unique<Form2>(form1_.services,
                                                ViewerHandlers{[this](Command command, QPoint at) { Run(command, at); },
                                                               [this](QPoint by) { Pan(by); }, [this] { Closing(); }});
          viewer->Image1.RenderFailed = [this] { form1_.PreviewRenderFailed(); };
          return viewer;
      }) {
    form1_.Image1.Click = [this] { Image1_Click(); };
    form1_.Picture1.Click = [this] { Picture1_Click(); };
    form1_.Image3.Click = [this] { Image3_Click(); };
    selecting_ = form1_.browse.selectionChanged.Subscribe([this] { SelectionChanged(); });
    previewing_ = form1_.browse.shownChanged.Subscribe([this] { ShownChanged(); });
    following_ = form1_.browse.slideShown.Subscribe([this](const QString& path) { SlideShown(path); });
    preparer_.onReady = [this](const QString& path) { Arrived(path); };
}

FullScreen::~FullScreen() {
    form1_.Image1.Click = nullptr;
    form1_.Picture1.Click = nullptr;
    form1_.Image3.Click = nullptr;
}

// An empty preview has nothing to show: said, rather than a black screen.
// A picture prepared for the previewed file is shown sharp at once; else the
// preview's drawing, scaled, until the sharp one is drawn off the GUI thread
// (by the preparation under way, or by the viewer itself); a click meanwhile
// closes the viewer at once.
void FullScreen::Image1_Click() {
    if (form1_.Label4.Caption().isEmpty()) {
        platform::MsgBox(form1_.services, QStringLiteral("No File Selected!"), platform::vbOKOnly);
        return;
    }
    Form2& viewer = form2_.Load();
    viewer.setCaption(QStringLiteral("Quorvane Preview - ") + PictureName());
    const QSize screen = ScreenTwips();
    const auto screenWidth = static_cast<float>(screen.width());
    const auto screenHeight = static_cast<float>(screen.height());
    viewer.setHeight(screenHeight);
    viewer.setWidth(screenWidth);
    viewer.Picture1.setHeight(screenHeight);
    viewer.Picture1.setWidth(screenWidth);
    platform::CoverScreen(viewer, form1_);
    form2_.Show();
    shown_ = Previewed();
    showing_ = false;
    if (preparer_.Ready(shown_)) {
        const main_window::ShownPicture prepared = preparer_.Take(shown_);
        ShowPicture(prepared.picture, prepared.drawing);
    } else {
        ShowPreviewsPicture(preparer_.Preparing(shown_));
    }
    PrepareAhead();
}

void FullScreen::Picture1_Click() { Image1_Click(); }

void FullScreen::Image3_Click() { Image1_Click(); }

// The viewer covers the screen the main window is on, where the user is.
QSize FullScreen::ScreenTwips() const { return form1_.services.screen.SizeTwips(form1_); }

// The name the main window's caption gives the picture it shows (a slide's or the previewed file's).
QString FullScreen::PictureName() const {
    const QString named = main_window::kCaption + QStringLiteral(" - ");
    const QString caption = form1_.Caption();
    return caption.startsWith(named) ? caption.mid(named.size()) : QString();
}

void FullScreen::Run(Command command, QPoint at) {
    switch (command) {
    case Command::ZoomIn:
    case Command::ZoomOut:
    case Command::ActualSize:
    case Command::Fit: ZoomBy(command, at); break;
    default: Step(command);
    }
}

// The main window's selection follows as a user's does (File1_Click), so the
// viewer closes onto the last picture seen, previewed; a picture that fails
// there takes the preview's recovery, and the next step goes on from it.
void FullScreen::Step(Command command) {
    if (ShowExists()) {
        MoveShow(command);
        return;
    }
    const int count = form1_.File1.ListCount();
    if (count == 0) return;
    const std::optional<int> at = IndexOf(shown_);
    int to = 0;
    switch (command) {
    case Command::Next:
    case Command::NextOrPause: to = at ? *at + 1 : 0; break;
    case Command::Previous: to = at ? *at - 1 : 0; break;
    case Command::Last: to = count - 1; break;
    default: break;
    }
    to = std::clamp(to, 0, count - 1);
    const std::optional<QString> path = EntryPath(to);
    if ((at && to == *at) || !path) return;  // at either end it stays
    Show(*path);
    try {
        form1_.File1.setListIndex(to);
    } catch (const platform::Error&) {}
}

// While a show exists the keys drive it, as its toolbar does: Space pauses
// and plays, the other keys move it, and the viewer follows its slides.
void FullScreen::MoveShow(Command command) {
    constexpr int kFar = 1 << 30;
    switch (command) {
    case Command::NextOrPause: (form1_.Image7.Visible() ? form1_.Image7 : form1_.Image8).Click.Raise(); break;
    case Command::Next: form1_.browse.showMoveAsked.Notify(1); break;
    case Command::Previous: form1_.browse.showMoveAsked.Notify(-1); break;
    case Command::First: form1_.browse.showMoveAsked.Notify(-kFar); break;
    case Command::Last: form1_.browse.showMoveAsked.Notify(kFar); break;
    default: break;
    }
}

void FullScreen::SlideShown(const QString& path) {
    if (form2_.Loaded() && path != shown_) Show(path);
}

// The picture shown stays until the new one can be drawn: at once when it
// was prepared, else when its preparation or its preview arrives.
void FullScreen::Show(const QString& path) {
    shown_ = path;
    showing_ = false;
    form2_.get()->setCaption(QStringLiteral("Quorvane Preview - ") + path.mid(path.lastIndexOf('\\') + 1));
    if (preparer_.Ready(path)) {
        const main_window::ShownPicture prepared = preparer_.Take(path);
        ShowPicture(prepared.picture, prepared.drawing);
    } else if (Previewed() == path) {
        ShowPreviewsPicture(preparer_.Preparing(path));  // a slide already up in the main window
    }
    PrepareAhead();
}

void FullScreen::ShowPicture(const platform::PicturePtr& picture, const QImage& drawing) {
    Form2& viewer = *form2_.get();
    viewer.Image1.setVisible(false);
    viewer.Image1.setPicture(picture, drawing);
    viewer.Image1.setStretch(false);
    Place(viewer);
    viewer.Image1.setVisible(true);
    showing_ = true;
}

// The very picture of the preview, shared: a later preview replaces the main
// window's picture, not this one. Standing in, it is not drawn at the
// viewer's size, since its preparation is under way.
void FullScreen::ShowPreviewsPicture(bool standingIn) {
    Form2& viewer = *form2_.get();
    viewer.Image1.setVisible(false);
    if (standingIn) {
        viewer.Image1.StandIn(form1_.Image1);
    } else {
        viewer.Image1.setPicture(form1_.Image1.Picture());
        viewer.Image1.StartFrom(form1_.Image1);
    }
    viewer.Image1.setStretch(false);
    Place(viewer);
    viewer.Image1.setVisible(true);
    showing_ = !standingIn && !shown_.isEmpty();
}

void FullScreen::ZoomBy(Command command, QPoint at) {
    Form2& viewer = *form2_.get();
    const platform::Image& image = viewer.Image1;
    if (!image.Picture()) return;
    if (!zoom_) {
        const QSizeF natural = image.Picture()->naturalTwips() / kTwips;
        const QRectF fitted(image.Left() / kTwips, image.Top() / kTwips, image.Width() / kTwips,
                            image.Height() / kTwips);
        zoom_.emplace(natural, QSizeF(viewer.Picture1.ScaleWidth(), viewer.Picture1.ScaleHeight()), fitted);
    }
    switch (command) {
    case Command::ZoomIn: zoom_->In(at); break;
    case Command::ZoomOut: zoom_->Out(at); break;
    case Command::ActualSize: zoom_->ActualSize(at); break;
    default: zoom_->Fit(); break;
    }
    Place(viewer);
}

void FullScreen::Pan(QPoint by) {
    if (!zoom_ || !zoom_->Zoomed()) return;
    zoom_->Pan(by);
    Place(*form2_.get());
}

// Fitted, as the viewer places a picture; zoomed, where the zoom has it. The
// box measures in pixels, the image control in twips.
void FullScreen::Place(Form2& viewer) {
    platform::Image& image = viewer.Image1;
    if (zoom_ && zoom_->Zoomed()) {
        const QRectF place = zoom_->Place();
        image.Move(static_cast<float>(place.left() * kTwips), static_cast<float>(place.top() * kTwips),
                   static_cast<float>(place.width() * kTwips), static_cast<float>(place.height() * kTwips));
        image.setStretch(true);
        return;
    }
    zoom_.reset();
    image.setStretch(false);
    const QSize screen = ScreenTwips();
    const main_window::Fit fit = main_window::FitOnScreen(
        image.Width() / kTwips, image.Height() / kTwips, viewer.Picture1.ScaleWidth(), viewer.Picture1.ScaleHeight(),
        static_cast<float>(screen.width()), static_cast<float>(screen.height()));
    image.Move(fit.left * kTwips, fit.top * kTwips, fit.width * kTwips, fit.height * kTwips);
    if (fit.stretched) image.setStretch(true);
}

// Closed, the previewed file; open, the file shown while it is not yet drawn,
// and its neighbours. While memory is short only the file shown is prepared:
// the rest are guesses.
void FullScreen::PrepareAhead() {
    const bool guesses = !platform::MemoryIsShort();
    std::vector<main_window::PicturePreparer::Request> wanted;
    auto want = [&](const std::optional<QString>& path) {
        if (!path || path->isEmpty()) return;
        if (const auto request = ScreenRequest(*path)) wanted.push_back(*request);
    };
    if (!form2_.Loaded()) {
        if (guesses && !ShowExists()) want(Previewed());  // a slide is gone by the time the viewer would open
    } else {
        if (!showing_) want(shown_);
        const std::optional<int> at = IndexOf(shown_);
        if (guesses && at) {
            want(EntryPath(*at + 1));
            want(EntryPath(*at - 1));
        }
    }
    preparer_.Want(wanted);
}

void FullScreen::Arrived(const QString& path) {
    if (platform::MemoryIsShort()) PrepareAhead();  // what was guessed goes
    if (!form2_.Loaded() || path != shown_ || showing_) return;
    if (!preparer_.Ready(path)) {
        // Failed: held as such, so it is not tried again; the preview's
        // picture, if there is one, is drawn by the viewer itself, as is the
        // error picture of a slide that failed.
        const bool errorPicture = ShowExists() && Previewed().isEmpty() && form1_.browse.shown().picture;
        if (shown_ == Previewed() || errorPicture) ShowPreviewsPicture(false);
        return;
    }
    const main_window::ShownPicture prepared = preparer_.Take(path);
    ShowPicture(prepared.picture, prepared.drawing);
    PrepareAhead();
}

// What the user asks for comes before what is prepared for a guess.
void FullScreen::SelectionChanged() {
    if (!form2_.Loaded()) preparer_.Drop();
}

// The preview's drawing stands in for a file stepped to that is not yet
// drawn at the screen's size. The file shown written anew, the preview has
// its new picture (its labels still name the file, as a click would have
// emptied them): the open viewer shows it too.
void FullScreen::ShownChanged() {
    if (!form2_.Loaded()) {
        PrepareAhead();
        return;
    }
    const browse::BrowseModel::Shown& shown = form1_.browse.shown();
    const bool rewritten = shown.picture && shown.path == shown_ && !form1_.Label4.Caption().isEmpty() &&
                           form2_.get()->Image1.Picture() != shown.picture;
    if (rewritten) {
        Image1_Click();
        return;
    }
    if (showing_ || shown_ != Previewed()) return;
    ShowPreviewsPicture(preparer_.Preparing(shown_));
    PrepareAhead();
}

void FullScreen::Closing() {
    zoom_.reset();
    shown_.clear();
    showing_ = false;
    preparer_.Drop();
}

bool FullScreen::ShowExists() const { return form1_.browse.showPhase() != browse::BrowseModel::ShowPhase::None; }

const platform::FileListBox& FullScreen::Files() const { return ShowExists() ? form1_.File2 : form1_.File1; }

QString FullScreen::Previewed() const { return form1_.browse.shown().path; }

std::optional<int> FullScreen::IndexOf(const QString& path) const {
    if (path.isEmpty()) return std::nullopt;
    for (int i = 0; i < Files().ListCount(); ++i) {
        if (EntryPath(i) == path) return i;
    }
    return std::nullopt;
}

std::optional<QString> FullScreen::EntryPath(int index) const {
    const platform::FileListBox& files = Files();
    if (index < 0 || index >= files.ListCount()) return std::nullopt;
    try {
        return platform::JoinPath(files.Path(), files.List(index));
    } catch (const platform::Error&) { return std::nullopt; }
}

std::optional<main_window::PicturePreparer::Request> FullScreen::ScreenRequest(const QString& path) const {
    try {
        const qreal ratio =
            form2_.Loaded() ? form2_.get()->Image1.DevicePixelRatio() : form1_.Image1.DevicePixelRatio();
        return main_window::PicturePreparer::Request{
            path,
            {form1_.services.drives.fileToHost(path), QSizeF(ScreenTwips()), ratio, main_window::ShownFit::Screen}};
    } catch (const platform::Error&) { return std::nullopt; }
}

}  // namespace fullscreen
