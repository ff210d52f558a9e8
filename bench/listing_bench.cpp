// The listing mode: what the user waits for in a big folder (the whole folder
// refresh, opening the folder from its parent in the folder list, leaving it
// for the parent, and the main window's start-up there up to its first
// painted frame) beside the floor: a plain readdir, extension match and sort of the
// same folder in the same process. Rounds are interleaved; medians print.
// Then the watcher's figures, in a folder of 100,000 files made for them: the
// GUI thread's time from files arriving on disk to the file list showing
// them (one file, and 10,000 at once), beside one refresh of the folder.

#include "bench/bench_window.h"
#include "bench/modes.h"
#include "platform/files/inotify_watcher.h"
#include "platform/ui/testing/user_input.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QWidget>

#include <dirent.h>

#include <cstdio>
#include <thread>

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

constexpr int kFolderFiles = 100000;
constexpr int kBurst = 10000;
constexpr int kBurstRounds = 3;

QStringList Names(const QString& stem, int count) {
    QStringList names;
    for (int i = 0; i < count; ++i) names << QString("%1%2.jpg").arg(stem).arg(i, 6, 10, QChar('0'));
    return names;
}

void Create(const QString& folder, const QStringList& names) {
    for (const QString& name : names) QFile(folder + u'/' + name).open(QIODevice::WriteOnly);
}

void Delete(const QString& folder, const QStringList& names) {
    for (const QString& name : names) QFile::remove(folder + u'/' + name);
}

// The time the GUI thread spends on events until the list holds `count`
// entries: the watcher's reading, the merge and the list, not its gathering
// wait nor the idle time between.
double GuiTimeUntilListed(const main_window::Form1& form, int count) {
    double busy = 0;
    QElapsedTimer limit;
    limit.start();
    while (form.File1.ListCount() != count && limit.elapsed() < 60000) {
        busy += Milliseconds([] { QCoreApplication::processEvents(); });
        QThread::msleep(1);
    }
    return form.File1.ListCount() == count ? busy : -1;
}

void Following() {
    QTemporaryDir scratch(QDir::currentPath() + "/quorvane-bench-XXXXXX");
    const QString host = scratch.path();
    Create(host, Names("p", kFolderFiles));
    Services services;
    const QString path = services.drives.fromHost(host);
    if (path.isEmpty()) {
        std::printf("watcher: failed, the scratch folder %s is on no drive\n", qPrintable(host));
        return;
    }
    platform::InotifyWatcher watcher;
    Window window(services);
    main_window::Form1& form = window.form;
    form.FollowFolder(watcher);
    form.Dir1.setPath(path);
    int batches = 0;
    const auto follow = watcher.changed;
    watcher.changed = [&](const std::vector<platform::FolderChange>& changes) {
        ++batches;
        follow(changes);
    };
    std::vector<double> refreshes, ones, bursts;
    std::vector<int> burstBatches;
    const QStringList one = Names("one", 1);
    const QStringList burst = Names("burst", kBurst);
    for (int round = 0; round < kRounds; ++round) {
        refreshes.push_back(Milliseconds([&] { form.Dir1_Change(); }));
        Create(host, one);
        ones.push_back(GuiTimeUntilListed(form, kFolderFiles + 1));
        Delete(host, one);
        GuiTimeUntilListed(form, kFolderFiles);
        if (round >= kBurstRounds) continue;
        // Copied in by another program, as the window keeps reading the host's word of them.
        batches = 0;
        std::thread copier([&] { Create(host, burst); });
        bursts.push_back(GuiTimeUntilListed(form, kFolderFiles + kBurst));
        copier.join();
        burstBatches.push_back(batches);
        Delete(host, burst);
        GuiTimeUntilListed(form, kFolderFiles);
    }
    const double refresh = Median(refreshes);
    std::printf(
        "watcher_files\trefresh_ms\tone_added_ms\tone_added_ratio\tburst_added_ms\tburst_added_ratio\t"
        "burst_batches\n");
    std::printf("%d\t%.2f\t%.2f\t%.3f\t%.2f\t%.3f\t%d\n", kFolderFiles, refresh, Median(ones), Median(ones) / refresh,
                Median(bursts), Median(bursts) / refresh, *std::max_element(burstBatches.begin(), burstBatches.end()));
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
    Following();
    std::printf("peak_memory_kib\t%ld\n", PeakMemoryKiB());
    return 0;
}

}  // namespace bench
