#include "app/program.h"

#include "app/app_title.h"
#include "app/shortcuts.h"
#include "main_window/open_path.h"

namespace app {

// Each subsystem attaches its own handlers to Form1's events:
//   main window     Form_Load, Form_resize, Combo1.Click, Dir1.Change, Drive1.Change, File1.Click
//   slide show      Image9.Click (Run), Image8.Click (Pause), Image7.Click (Play), Image11.Click (Cancel),
//                   Image10.Click (speed dialog), Timer1.Tick
//   full screen     Image1.Click, Picture1.Click, Image3.Click
//   commands        Image4.Click (toolbar toggle), Image2.Click (open folder), Image5.Click (edit), File1.DblClick
//   copy            Image12.Click
//   about           Image6.Click
// The keyboard's commands (shortcuts.cpp) call the same handlers.
// An event takes one handler, so a second subsystem attaching to one fails at start-up.
Windows::Windows(platform::Services& services)
    : form1(services), slideShow(form1), fullScreen(form1), commands(form1), copy(form1), about(form1), files(form1) {
    AttachShortcuts(*this);
    form1.onClose = [this] { CloseEveryWindow(); };
    form1.AcceptDrops([this](const QString& address) { Open(address); });
}

void Windows::Start(const std::optional<QString>& path) {
    form1.finishDesign();
    form1.Form_Load();
    form1.Show();
    if (path) Open(*path);
}

void Windows::Open(const QString& path) {
    const slideshow::State state = slideShow.state();
    if (state == slideshow::State::Armed) {
        // The start-up tick finds no show and empties the preview; it runs now,
        // so that it cannot take away the picture the path asks for.
        slideShow.Timer1_Timer();
    } else if (state == slideshow::State::Running || state == slideshow::State::Paused) {
        slideShow.Image11_Click();  // the browsing controls are the show's while it lasts
    }
    main_window::OpenPath(form1, path);
    form1.Show();
}

// The program ends with its main window: no dialog stays behind without it.
void Windows::CloseEveryWindow() {
    for (platform::Form* window : std::initializer_list<platform::Form*>{
             about.form3().get(), copy.form7().get(), slideShow.speedDialog().get(), fullScreen.Viewer()}) {
        if (window != nullptr) window->Close();
    }
}

Program::Program()
    : drives_(platform::DriveTable::FromHost()),
      files_(drives_),
      registry_(platform::HiveRegistry::DefaultHivePath()),
      shell_(drives_),
      services_{drives_, files_, registry_, messages_, shell_, clock_, screen_, work_, kApplicationTitle},
      windows_(services_) {
    windows_.form1.FollowFolder(watcher_);
    windows_.form1.FollowDrives(mounts_);
}

Program::~Program() = default;

void Program::Open(const QString& address) {
    if (address.isEmpty()) {
        windows_.form1.Show();
    } else {
        windows_.Open(address);
    }
}

}  // namespace app
