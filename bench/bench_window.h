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
#include <QFile>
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

// The peak resident memory since the last ResetPeakMemory() (Linux's VmHWM),
// so that each file of a run shows its own peak, not the run's so far.
inline void ResetPeakMemory() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

inline long PeakMemoryKiBSinceReset() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return PeakMemoryKiB();
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLong();
    return PeakMemoryKiB();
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
