#pragma once

#include "about/about_command.h"
#include "commands/toolbar_commands.h"
#include "copy/copy_command.h"
#include "fullscreen/full_screen.h"
#include "main_window/form1.h"
#include "slideshow/slide_show.h"
#include "platform/files/drive_table.h"
#include "platform/files/file_system.h"
#include "platform/registry/hive_registry.h"
#include "platform/ui/qt_services.h"
#include "platform/work/qt_work.h"

#include <memory>

namespace app {

// The running program: the real services, the main window and the
// subsystems that attach to it.
class Program {
public:
    Program();
    ~Program();
    // Loads the main window (its Form_Load runs) and shows it.
    void Start();

private:
    platform::DriveTable drives_;
    platform::FileSystem files_;
    platform::HiveRegistry registry_;
    platform::QtMessageBoxService messages_;
    platform::DesktopShell shell_;
    platform::QtClock clock_;
    platform::QtScreen screen_;
    platform::QtWork work_;
    platform::Services services_;
    main_window::Form1 form1_;
    slideshow::SlideShow slideShow_;
    fullscreen::FullScreen fullScreen_;
    commands::ToolbarCommands commands_;
    copy::CopyCommand copy_;
    about::AboutCommand about_;
};

}  // namespace app
