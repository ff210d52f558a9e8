#pragma once

// What every bench mode shares: timing, memory, and the main window over the
// real drive table with a scratch settings file.

#include "main_window/form1.h"
#include "platform/files/drive_table.h"
#include "platform/files/file_system.h"
#include "platform/registry/hive_registry.h"
#include "platform/ui/testing/fake_desktop.h"
#include "platform/ui/testing/fakes.h"
#include "platform/ui/testing/synchronous_work.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

inline double Milliseconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline long PeakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The real drives and file system; settings, messages, shell and clock are
// the tests' stand-ins, so a run changes nothing of the user's.
struct Services {
    Services()
        : drives(platform::DriveTable::FromHost()),
          files(drives),
          registry(settings.filePath("registry.hive")),
          services{drives, files, registry, messages, shell, clock, screen, work, platform::testing::kApplicationTitle} {}
    QTemporaryDir settings;
    platform::DriveTable drives;
    platform::FileSystem files;
    platform::HiveRegistry registry;
    platform::testing::RecordingMessageBox messages;
    platform::testing::RecordingShell shell;
    platform::testing::VirtualClock clock;
    platform::testing::FixedScreen screen{QSize(1920, 1080)};
    platform::testing::SynchronousWork work;
    platform::Services services;
};

// The main window as the program starts it: loaded, then shown.
struct Window {
    explicit Window(Services& services) : form(services.services) {
        form.finishDesign();
        form.Form_Load();
        form.Show();
    }
    main_window::Form1 form;
};

}  // namespace bench
