// The listing mode: what the user waits for in a big folder (the whole folder
// refresh, opening the folder from its parent in the folder list, leaving it
// for the parent, and the main window's start-up there up to its first
// painted frame) beside the floor: a plain readdir, extension match and sort of the
// same folder in the same process. Rounds are interleaved; medians print.

#include "bench/bench_window.h"
#include "bench/modes.h"
#include "platform/ui/testing/user_input.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <dirent.h>

#include <cstdio>

namespace bench {

namespace {

constexpr int kRounds = 7;

// The floor: every file whose extension is one of the filter's, sorted
// without regard to case, with nothing of ours in the way.
int PlainListing(const QString& hostFolder) {
    static const QStringList extensions = [] {
        QStringList list = main_window::kFullPattern.split(u';');
        for (QString& extension : list) extension.remove(0, 1);  // "*.bmp" -> ".bmp"
        return list;
    }();
    DIR* folder = opendir(QFile::encodeName(hostFolder).constData());
    if (folder == nullptr) return -1;
    QStringList names;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_type != DT_REG || entry->d_name[0] == '.') continue;
        const QString name = QFile::decodeName(entry->d_name);
        for (const QString& extension : extensions) {
            if (name.endsWith(extension, Qt::CaseInsensitive)) {
                names.push_back(name);
                break;
            }
        }
    }
    closedir(folder);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return static_cast<int>(names.size());
}

// From the main window's construction to its first frame drawn.
double StartUp(Services& services, const QString& folder, int& listed) {
    services.drives.setCurrentDrive(folder.left(2));
    services.drives.setCurrentFolder(folder);
    return Milliseconds([&] {
        Window window(services);
        QCoreApplication::processEvents();
        window.form.widget()->repaint();
        listed = window.form.File1.ListCount();
    });
}

}  // namespace

int Listing(const QStringList& folders) {
    Services services;
    Window window(services);
    main_window::Form1& form = window.form;
    // The three counts differ only where the folder holds links or names a path cannot carry.
    std::printf(
        "floor_files\trefresh_files\tstartup_files\tfloor_ms\trefresh_ms\trefresh_ratio\topen_ms\topen_ratio\t"
        "leave_ms\tleave_ratio\tstartup_ms\tstartup_ratio\tfolder\n");
    for (const QString& host : folders) {
        const QString path = services.drives.fromHost(QFileInfo(host).absoluteFilePath());
        if (path.isEmpty()) {
            std::printf("failed: on no drive\t\t\t\t\t\t%s\n", qPrintable(host));
            continue;
        }
        form.Combo1.setText(main_window::kAllReadable);
        form.Dir1.setPath(path);
        const qsizetype cut = path.lastIndexOf(u'\\');
        const QString parent = cut == 2 ? path.left(3) : path.left(cut);  // a drive root keeps its "\"
        if (path.size() <= 3) {
            std::printf("failed: a drive root has no parent to leave for\t\t\t\t\t\t\t\t\t\t\t%s\n", qPrintable(host));
            continue;
        }
        std::vector<double> floors, refreshes, leaves, opens, startUps;
        int floorCount = 0;
        int startUpCount = 0;
        for (int round = 0; round < kRounds; ++round) {
            floors.push_back(Milliseconds([&] { floorCount = PlainListing(host); }));
            refreshes.push_back(Milliseconds([&] { form.Dir1_Change(); }));
            leaves.push_back(Milliseconds([&] { platform::testing::OpenFolder(form.Dir1, parent); }));
            opens.push_back(Milliseconds([&] { platform::testing::OpenFolder(form.Dir1, path); }));
            startUps.push_back(StartUp(services, path, startUpCount));
        }
        const double floor = Median(floors);
        std::printf("%d\t%d\t%d\t%.2f", floorCount, form.File1.ListCount(), startUpCount, floor);
        for (const std::vector<double>* times : {&refreshes, &opens, &leaves, &startUps}) {
            std::printf("\t%.2f\t%.2f", Median(*times), Median(*times) / floor);
        }
        std::printf("\t%s\n", qPrintable(host));
    }
    std::printf("peak_memory_kib\t%ld\n", PeakMemoryKiB());
    return 0;
}

}  // namespace bench
