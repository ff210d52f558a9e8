#pragma once

#include "about/about_command.h"
#include "commands/file_commands.h"
#include "commands/toolbar_commands.h"
#include "copy/copy_command.h"
#include "fullscreen/full_screen.h"
#include "main_window/form1.h"
#include "platform/files/drive_table.h"
#include "platform/files/file_system.h"
#include "platform/files/inotify_watcher.h"
#include "platform/files/mount_table.h"
#include "platform/registry/hive_registry.h"
#include "platform/ui/qt_services.h"
#include "platform/work/qt_work.h"
#include "slideshow/slide_show.h"

#include <QString>

#include <optional>

namespace app {

// The main window and the subsystems that attach to it, over the services given.
class Windows {
public:
    explicit Windows(platform::Services& services);
    // Loads the main window (its Form_Load runs) and shows it, then the path,
    // when one is given, as if the user had browsed to it.
    void Start(const std::optional<QString>& path);
    // Shows a path given from outside (a later start, a drop) as a path given
    // at start-up is shown, a show there was having been cancelled, and
    // brings the window forward.
    void Open(const QString& path);

    main_window::Form1 form1;
    slideshow::SlideShow slideShow;
    fullscreen::FullScreen fullScreen;
    commands::ToolbarCommands commands;
    copy::CopyCommand copy;
    about::AboutCommand about;
    commands::FileCommands files;

private:
    void CloseEveryWindow();
};

// The running program: the real services and the windows over them.
class Program {
public:
    Program();
    ~Program();
    void Start(const std::optional<QString>& path) { windows_.Start(path); }
    // A file:// address to show, or "" only to bring the window forward.
    void Open(const QString& address);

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
    platform::InotifyWatcher watcher_;
    platform::HostMounts mounts_;
    Windows windows_;
};

}  // namespace app
