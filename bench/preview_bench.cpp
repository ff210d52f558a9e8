// Times the real preview path: the main window over the real drive table,
// a click on each file (load, natural size, fit), then the render at the
// fitted size, beside a plain full decode and scale of the same file. The
// second mode times the folder refresh beside a plain directory read.
//
//   quorvane-bench [--png DIR] FILE|FOLDER...     preview mode
//   quorvane-bench --list FOLDER...               listing mode

#include "main_window/fit.h"
#include "main_window/form1.h"
#include "platform/files/drive_table.h"
#include "platform/files/file_system.h"
#include "platform/registry/hive_registry.h"
#include "platform/ui/testing/fakes.h"
#include "platform/ui/testing/synchronous_work.h"
#include "platform/ui/testing/user_input.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <dirent.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

double Milliseconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

long PeakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QStringList FilesOf(const QStringList& arguments) {
    QStringList files;
    for (const QString& argument : arguments) {
        const QFileInfo info(argument);
        if (info.isDir()) {
            for (const QFileInfo& entry : QDir(argument).entryInfoList(QDir::Files, QDir::Name)) files << entry.absoluteFilePath();
        } else {
            files << info.absoluteFilePath();
        }
    }
    return files;
}

// What a previewer without our loader would do: decode everything, then scale.
double BaselineDecodeAndScale(const QString& path, QSize fitted) {
    return Milliseconds([&] {
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        reader.setAllocationLimit(0);
        const QImage full = reader.read();
        if (!full.isNull() && !fitted.isEmpty()) (void)full.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    });
}

double BaselineDirectoryRead(const QString& folder) {
    return Milliseconds([&] {
        DIR* dir = opendir(QFile::encodeName(folder).constData());
        if (dir == nullptr) return;
        long count = 0;
        while (readdir(dir) != nullptr) ++count;
        closedir(dir);
        (void)count;
    });
}

struct Bench {
    Bench()
        : drives(platform::DriveTable::FromHost()),
          files(drives),
          registry(settings.filePath("registry.hive")),
          services{drives, files, registry, messages, shell, clock, screen, work, QStringLiteral("Quorvane Preview 1.0")},
          form(services) {
        form.finishDesign();
        form.Form_Load();
        form.Show();
    }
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
    main_window::Form1 form;
};

int Preview(Bench& bench, const QStringList& files, const QString& pngFolder) {
    std::printf("status\tnatural_twips\tpixel_text\tload_ms\trender_ms\tpeak_kib\tbaseline_ms\tfile\n");
    for (const QString& host : files) {
        const QString path = bench.drives.fromHost(host);
        if (path.isEmpty()) continue;
        const qsizetype cut = path.lastIndexOf('\\');
        const QString folder = cut == 2 ? path.left(3) : path.left(cut);  // a drive root keeps its "\"
        const QString name = path.mid(cut + 1);
        bench.form.Combo1.setText(main_window::kAllReadable);
        bench.form.Dir1.setPath(folder);
        bench.messages.shown.clear();
        const double load = Milliseconds([&] { platform::testing::ClickFileEntry(bench.form.File1, name); });
        const platform::PicturePtr picture = bench.form.Image1.Picture();
        if (!bench.messages.shown.empty() || !picture) {
            std::printf("failed: %s\t\t\t%.2f\t\t\t\t%s\n", qPrintable(bench.messages.shown.empty() ? QString("no picture") : bench.messages.shown.front().text), load, qPrintable(host));
            continue;
        }
        const QSizeF natural = picture->naturalTwips();
        const QSize fitted(static_cast<int>(std::lround(bench.form.Image1.Width() / 15)),
                           static_cast<int>(std::lround(bench.form.Image1.Height() / 15)));
        QImage rendered;
        const double render = Milliseconds([&] { rendered = picture->render(fitted, {}); });
        const long peak = PeakMemoryKiB();  // before the baseline's full decode raises it
        const double baseline = BaselineDecodeAndScale(host, fitted);
        std::printf("ok\t%.2fx%.2f\t%s\t%.2f\t%.2f\t%ld\t%.2f\t%s\n", natural.width(), natural.height(),
                    qPrintable(bench.form.Label6.Caption()), load, render, peak, baseline, qPrintable(host));
        if (!pngFolder.isEmpty()) rendered.save(QDir(pngFolder).filePath(QFileInfo(host).fileName() + ".png"));
    }
    std::printf("peak_memory_kib\t%ld\n", PeakMemoryKiB());
    return 0;
}

int List(Bench& bench, const QStringList& folders) {
    std::printf("entries\trefresh_ms\tbaseline_read_ms\tfolder\n");
    for (const QString& host : folders) {
        const QString path = bench.drives.fromHost(QFileInfo(host).absoluteFilePath());
        if (path.isEmpty()) continue;
        bench.form.Combo1.setText(main_window::kAllReadable);
        bench.form.Dir1.setPath(path);
        const double refresh = Milliseconds([&] { bench.form.Dir1_Change(); });
        std::printf("%d\t%.2f\t%.2f\t%s\n", bench.form.File1.ListCount(), refresh, BaselineDirectoryRead(host), qPrintable(host));
    }
    std::printf("peak_memory_kib\t%ld\n", PeakMemoryKiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: quorvane-bench [--png DIR] FILE|FOLDER...\n       quorvane-bench --list FOLDER...\n");
        return 2;
    }
    Bench bench;
    if (arguments.first() == "--list") return List(bench, arguments.mid(1));
    QString pngFolder;
    if (arguments.size() >= 2 && arguments.first() == "--png") {
        pngFolder = arguments.at(1);
        QDir().mkpath(pngFolder);
        arguments = arguments.mid(2);
    }
    return Preview(bench, FilesOf(arguments), pngFolder);
}
