#include "slideshow/slide_show.h"

#include "main_window/form1.h"
#include "platform/core/error.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/resume.h"
#include "platform/files/drive_table.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace slideshow {

using platform::ResumeNext;

namespace {

const QString kError = QStringLiteral("error");

void SetEnabled(std::initializer_list<platform::Control*> controls, bool enabled) {
    for (platform::Control* control : controls) control->setEnabled(enabled);
}

}  // namespace

SlideShow::SlideShow(main_window::Form1& form)
    : form_(form),
      preparer_(form.services.work),
      form6_([this] { return std::make_unique<Form6>(form_, [this] { form6_.Unload(); }); }) {
    preparer_.onReady = [this](const QString&) { SlideReady(); };
    form_.Image9.Click = [this] { Image9_Click(); };
    form_.Image8.Click = [this] { Image8_Click(); };
    form_.Image7.Click = [this] { Image7_Click(); };
    form_.Image11.Click = [this] { Image11_Click(); };
    form_.Timer1.Tick = [this] { Timer1_Timer(); };
    form_.Image10.Click = [this] { Image10_Click(); };
    moving_ = form_.browse.showMoveAsked.Subscribe([this](int by) { Move(by); });
}

SlideShow::~SlideShow() {
    for (platform::Event* event : {&form_.Image9.Click, &form_.Image8.Click, &form_.Image7.Click, &form_.Image11.Click,
                                   &form_.Timer1.Tick, &form_.Image10.Click}) {
        *event = std::function<void()>();
    }
}

// When the folder can no longer be read (it has vanished, its drive is gone),
// Run carries on over what the lists still hold: each file that is missing
// then shows the error picture, and the show ends after them as usual.
void SlideShow::Image9_Click() {
    main_window::Form1& f = form_;
    ResumeNext({[&] { f.Dir1.Refresh(); }, [&] { f.File1.Refresh(); }, [&] { f.File2.Refresh(); }});
    for (platform::Label* label : {&f.Label4, &f.Label5, &f.Label6}) label->setCaption({});
    f.Label7.setCaption(kStarted);
    f.browse.ShowStarted();
    f.Label8.setCaption({});
    f.Label9.setCaption({});
    f.AbandonPreview();
    f.browse.setShown({});
    f.Timer1.setEnabled(true);
    SetEnabled({&f.File1, &f.File2, &f.Image4}, false);
    for (int i = 0; i < f.File2.ListCount(); ++i) f.File2.setSelected(i, true);
    slideCount = 0;
    for (int i = 0; i < f.File2.ListCount(); ++i) {
        if (f.File2.Selected(i)) ++slideCount;
    }
    slidePosition = 1;
    late_.reset();
    f.Timer1.setInterval(ShowInterval(f.Label11.Caption()));
    SetEnabled({&f.Combo1, &f.Dir1, &f.Drive1, &f.File1, &f.File2}, false);
    PrepareComing();
}

void SlideShow::Image8_Click() {
    if (form_.Label7.Caption() != kStarted) {
        ShowNotRunning();
        return;
    }
    form_.Timer1.setEnabled(false);
    form_.browse.ShowPaused();
    form_.Image7.setVisible(true);
    form_.Image8.setVisible(false);
}

void SlideShow::Image7_Click() {
    form_.Timer1.setEnabled(true);
    form_.browse.ShowResumed();
    form_.Image7.setVisible(false);
    form_.Image8.setVisible(true);
}

void SlideShow::Image11_Click() {
    main_window::Form1& f = form_;
    if (f.Label7.Caption() != kStarted) {
        ShowNotRunning();
        return;
    }
    preparer_.Drop();
    late_.reset();
    SetEnabled({&f.Dir1, &f.Combo1, &f.Drive1, &f.File1, &f.File2, &f.Image4}, true);
    f.Timer1.setEnabled(false);
    f.Timer1.setInterval(0);
    f.Dir1_Change();
    f.browse.setShown({});
    for (platform::Label* label : {&f.Label7, &f.Label8, &f.Label9}) label->setCaption({});
    f.browse.ShowEnded();
    f.Image7.setVisible(false);
    f.Image8.setVisible(true);
}

void SlideShow::Image10_Click() { form6_.Show(&form_); }

void SlideShow::Move(int by) {
    if (form_.Label7.Caption() != kStarted || slideCount == 0) return;
    const std::int64_t shown = slidePosition - 1;  // 0 before the first slide
    const std::int64_t to = std::clamp<std::int64_t>(shown + by, 1, slideCount);
    if (to == shown) return;
    slidePosition = to;
    late_.reset();
    Timer1_Timer();
    if (form_.Timer1.Enabled()) form_.Timer1.setInterval(form_.Timer1.Interval());
}

// The tick guards itself as a whole: a failing step puts the error picture up
// and the tick goes on with the next step (a failing test counts as passed).
void SlideShow::Timer1_Timer() {
    if (late_) return;  // the slide due is still being prepared: it shows when ready
    if (slideCount == 0 || slidePosition > slideCount) {
        EndShow();
        return;
    }
    const std::optional<int> entry = MarkedEntry(slidePosition, form_.File2.ListCount(), [this] { Recover(); });
    const std::optional<QString> path = entry ? SlidePath(*entry) : std::nullopt;
    if (path && !preparer_.Holds(*path)) PrepareSlide(*path);  // the file changed since, or another is due
    if (path && preparer_.Preparing(*path)) {
        late_ = entry;
        return;
    }
    Step(entry);
}

void SlideShow::Step(std::optional<int> entry) {
    if (entry) ShowEntry(*entry);
    ++slidePosition;
    PrepareComing();
}

// A late slide shows the moment it is ready, and the next one is due one
// whole interval after it (a fresh countdown), as is the end after the last.
void SlideShow::SlideReady() {
    if (!late_) return;
    const int entry = *std::exchange(late_, std::nullopt);
    Step(entry);
    if (form_.Timer1.Enabled()) form_.Timer1.setInterval(form_.Timer1.Interval());
}

std::optional<QString> SlideShow::SlidePath(int index) const {
    try {
        return platform::JoinPath(form_.File2.Path(), form_.File2.List(index));
    } catch (const platform::Error&) { return std::nullopt; }
}

// The entry of File2 that is the position-th marked one. A mark that cannot be
// read counts as set, once onError has run.
std::optional<int> SlideShow::MarkedEntry(std::int64_t position, int count,
                                          const std::function<void()>& onError) const {
    std::int64_t marked = 0;
    for (int i = 0; i < count; ++i) {
        bool isMarked = true;
        ResumeNext({[&] { isMarked = form_.File2.Selected(i); }}, onError);
        if (isMarked) ++marked;
        if (marked == position) return i;
    }
    return std::nullopt;
}

// The size and date are looked up by the bare name, against the current
// folder, which browsing keeps on the folder shown; the picture by its path.
void SlideShow::ShowEntry(int index) {
    main_window::Form1& f = form_;
    QString name;
    QString path;
    ResumeNext({
                   [&] { name = f.File2.List(index); },
                   [&] { path = platform::JoinPath(f.File2.Path(), name); },
                   [&] { f.Image1.setVisible(false); },
                   [&] { f.Image1.setStretch(false); },
                   [&] {
                       main_window::ShownPicture slide = LoadSlide(path);
                       f.browse.setShown({path, std::move(slide.picture), std::move(slide.drawing)});
                   },
                   [&] { f.Label8.setCaption(path); },
                   [&] { f.Label9.setCaption(name); },
               },
               [this] { Recover(); });
    ResumeNext(f.FileInformationSteps(name, name), [this] { Recover(); });
    f.browse.SlideShown(path);
}

void SlideShow::Recover() {
    form_.browse.setShown({QString(), form_.Picture4.Picture(), {}});
    form_.Label8.setCaption(kError);
    form_.Label9.setCaption(kError);
}

void SlideShow::EndShow() {
    main_window::Form1& f = form_;
    preparer_.Drop();
    late_.reset();
    ResumeNext({
                   [&] { f.Timer1.setEnabled(false); },
                   [&] { f.Timer1.setInterval(0); },
                   [&] {
                       SetEnabled({&f.Combo1, &f.Dir1, &f.Drive1, &f.File1, &f.File2, &f.Image4}, true);
                   },
                   [&] {
                       for (platform::Label* label : {&f.Label7, &f.Label8, &f.Label9}) label->setCaption({});
                   },
                   [&] { f.browse.ShowEnded(); },
                   [&] { f.Dir1_Change(); },
                   [&] { f.browse.setShown({}); },
               },
               [this] { Recover(); });
}

// Readies the picture the next tick will show, while the current one stands.
void SlideShow::PrepareComing() {
    preparer_.Drop();
    if (slidePosition > slideCount) return;
    const std::optional<int> entry = MarkedEntry(slidePosition, form_.File2.ListCount(), {});
    const std::optional<QString> path = entry ? SlidePath(*entry) : std::nullopt;
    if (path) PrepareSlide(*path);
}

// A slide whose preparation cannot even start is taken as failed.
void SlideShow::PrepareSlide(const QString& path) {
    main_window::Form1& f = form_;
    preparer_.Drop();
    ResumeNext({[&] {
        const QSizeF box(f.Picture1.ScaleWidth(), f.Picture1.ScaleHeight());
        preparer_.Prepare({path, {f.services.drives.fileToHost(path), box, f.Image1.DevicePixelRatio()}});
    }});
}

// Every slide is loaded off the GUI thread: by the time it shows, its
// preparation has finished, and a failure there is the slide's failure.
main_window::ShownPicture SlideShow::LoadSlide(const QString& path) {
    main_window::ShownPicture shown = preparer_.Take(path);
    if (shown.Failed()) {
        const platform::Error failure = shown.Failure();
        qCInfo(platform::lcPicture).noquote() << "slide" << path << "cannot be shown:" << failure.what();
        throw failure;
    }
    return shown;
}

void SlideShow::ShowNotRunning() { platform::MsgBox(form_.services, QStringLiteral("SlideShow is not running!")); }

}  // namespace slideshow
