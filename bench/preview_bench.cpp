// Times the real preview path: the main window over the real drive table,
// a click on each file (load, natural size, the drawing at the shown size,
// fit), then the render at the fitted size (the picture's own cache by then),
// beside a plain full decode and scale of the same file. The
// other modes are in modes.h.
//
//   quorvane-bench [--png DIR] FILE|FOLDER...     preview mode
//   quorvane-bench --list FOLDER...               listing mode
//   quorvane-bench --startup [--beside PROGRAM] [FOLDER]   start-up mode
//   quorvane-bench --full-screen FILE|FOLDER...   full-screen mode
//   quorvane-bench --loader [FIXTURE_DIR]         the loader's goals, on fixtures it makes
//   quorvane-bench --kinds FOLDER                 today's picture kinds
//   quorvane-bench --hostile [OPTIONS]            hostile files
//   quorvane-bench --abandon                      how soon an abandoned render returns, per kind

#include "bench/bench_window.h"
#include "bench/modes.h"
#include "platform/core/error.h"
#include "platform/work/qt_work.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>
#include <cstdio>

namespace {

using bench::Milliseconds;
using bench::PeakMemoryKiB;

QStringList FilesOf(const QStringList& arguments) {
    QStringList files;
    for (const QString& argument : arguments) {
        const QFileInfo info(argument);
        if (info.isDir()) {
            for (const QFileInfo& entry : QDir(argument).entryInfoList(QDir::Files, QDir::Name))
                files << entry.absoluteFilePath();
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
        QImageReader::setAllocationLimit(0);
        const QImage full = reader.read();
        if (!full.isNull() && !fitted.isEmpty())
            (void)full.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    });
}

// Each file's peak is over the memory held before its click, and taken
// before the baseline's full decode; a file that fails prints a failed row.
int Preview(bench::Previewer& bench, const QStringList& files, const QString& pngFolder) {
    std::printf("status\tnatural_twips\tpixel_text\tclick_ms\trender_ms\tpeak_over_idle_kib\tbaseline_ms\tfile\n");
    for (const QString& host : files) {
        const bench::MemoryWatch watch;
        QString failure;
        const double load = Milliseconds([&] { failure = bench.Click(host); });
        const platform::PicturePtr picture = bench.window.form.Image1.Picture();
        if (!failure.isEmpty()) {
            std::printf("failed: %s\t\t\t%.2f\t\t\t\t%s\n", qPrintable(failure), load, qPrintable(host));
            continue;
        }
        const QSizeF natural = picture->naturalTwips();
        const QSize fitted(static_cast<int>(std::lround(bench.window.form.Image1.Width() / 15)),
                           static_cast<int>(std::lround(bench.window.form.Image1.Height() / 15)));
        QImage rendered;
        const double render = Milliseconds([&] {
            try {
                rendered = picture->render(fitted, {});
            } catch (const platform::Error& error) { failure = error.what(); }
        });
        const long peak = watch.overIdleKiB();
        if (!failure.isEmpty()) {
            std::printf("failed: %s\t\t\t%.2f\t%.2f\t%ld\t\t%s\n", qPrintable(failure), load, render, peak,
                        qPrintable(host));
            continue;
        }
        const double baseline = BaselineDecodeAndScale(host, fitted);
        std::printf("ok\t%.2fx%.2f\t%s\t%.2f\t%.2f\t%ld\t%.2f\t%s\n", natural.width(), natural.height(),
                    qPrintable(bench.window.form.Label6.Caption()), load, render, peak, baseline, qPrintable(host));
        if (!pngFolder.isEmpty()) rendered.save(QDir(pngFolder).filePath(QFileInfo(host).fileName() + ".png"));
    }
    std::printf("peak_memory_kib\t%ld\n", PeakMemoryKiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    platform::QtWork::ShareOneHeap();  // as the program does
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr,
                     "usage: quorvane-bench [--png DIR] FILE|FOLDER...\n       quorvane-bench --list FOLDER...\n"
                     "       quorvane-bench --startup [--beside PROGRAM] [FOLDER]\n"
                     "       quorvane-bench --full-screen FILE|FOLDER...\n"
                     "       quorvane-bench --loader [FIXTURE_DIR]\n"
                     "       quorvane-bench --kinds FOLDER\n"
                     "       quorvane-bench --hostile [OPTIONS]\n"
                     "       quorvane-bench --abandon\n");
        return 2;
    }
    if (arguments.first() == "--list") return bench::Listing(arguments.mid(1));
    if (arguments.first() == "--startup") return bench::Startup(arguments.mid(1));
    if (arguments.first() == "--hostile") return bench::Hostile(arguments.mid(1));
    if (arguments.first() == "--hostile-child") return bench::HostileChild(arguments.mid(1));
    if (arguments.first() == "--full-screen") return bench::FullScreen(FilesOf(arguments.mid(1)));
    if (arguments.first() == "--loader") return bench::Loader(arguments.mid(1));
    if (arguments.first() == "--kinds") return bench::Kinds(arguments.mid(1));
    if (arguments.first() == "--abandon") return bench::Abandon(arguments.mid(1));
    bench::Previewer bench;
    QString pngFolder;
    if (arguments.size() >= 2 && arguments.first() == "--png") {
        pngFolder = arguments.at(1);
        QDir().mkpath(pngFolder);
        arguments = arguments.mid(2);
    }
    return Preview(bench, FilesOf(arguments), pngFolder);
}
