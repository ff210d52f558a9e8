#include "bench/bench_window.h"
#include "bench/modes.h"
#include "fullscreen/full_screen.h"
#include "platform/ui/testing/user_input.h"
#include "platform/work/qt_work.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int kRounds = 5;

double Elapsed(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

// The program's work service, counting the results it hands back and
// noting when the last came, on the clock given.
class CountedWork : public platform::QtWork {
public:
    int delivered = 0;
    double deliveredAt = 0;
    const QElapsedTimer* clock = nullptr;

protected:
    void Post(Task task) override {
        task.deliver = [this, deliver = std::move(task.deliver)] {
            deliver();
            ++delivered;
            if (clock != nullptr) deliveredAt = Elapsed(*clock);
        };
        QtWork::Post(std::move(task));
    }
};

// The bench's desktop with the program's own work service in place of the
// synchronous one.
struct Desk {
    Desk() {
        form.finishDesign();
        form.Form_Load();
        form.Show();
    }
    // Runs the event loop until one more result has come back.
    bool AwaitResult() const { return AwaitDelivered(work.delivered + 1); }
    // Runs the event loop until `count` results in all have come back.
    bool AwaitDelivered(int count) const {
        QElapsedTimer waited;
        waited.start();
        while (work.delivered < count) {
            if (waited.elapsed() > 60'000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        return true;
    }

    bench::Services base;
    CountedWork work;
    platform::Services services{base.drives,   base.files, base.registry,
                                base.messages, base.shell, base.clock,
                                base.screen,   work,       platform::testing::kApplicationTitle};
    main_window::Form1 form{services};
    fullscreen::FullScreen full{form};
};

struct Frames {
    double first = 0;
    double sharp = 0;
};

// Notes when a widget is painted, on the clock given.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, const QElapsedTimer& clock) : clock_(clock) { widget->installEventFilter(this); }
    std::optional<double> last;
    // Runs the event loop until the widget has been painted after `since` (ms).
    bool AwaitPaintAfter(double since) {
        QElapsedTimer waited;
        waited.start();
        while (!last || *last < since) {
            if (waited.elapsed() > 60'000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        return true;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) last = Elapsed(clock_);
        return false;
    }

private:
    const QElapsedTimer& clock_;
};

// Previews the file, lets its picture and then its preview drawing arrive,
// then opens the viewer.
std::optional<Frames> OpenFullScreen(Desk& desk, const QString& path) {
    const qsizetype cut = path.lastIndexOf('\\');
    desk.form.Combo1.setText(main_window::kAllReadable);
    desk.form.Dir1.setPath(cut == 2 ? path.left(3) : path.left(cut));
    const int before = desk.work.delivered;
    platform::testing::ClickFileEntry(desk.form.File1, path.mid(cut + 1));
    // The picture comes back, then its drawing, which the first paint after
    // it asks for (maybe one the event loop ran meanwhile).
    if (!desk.AwaitDelivered(before + 1) || !desk.form.Image1.Picture()) return std::nullopt;
    desk.form.widget()->repaint();
    if (!desk.AwaitDelivered(before + 2)) return std::nullopt;

    // From the click to the viewer's picture painted: first from the
    // preview's drawing, then sharp once its own drawing has come back.
    QElapsedTimer clock;
    clock.start();
    desk.work.clock = &clock;
    platform::testing::Click(desk.form.Image1);
    fullscreen::Form2* viewer = desk.full.Viewer();
    PaintWatch painted(viewer->Image1.widget(), clock);
    Frames frames;
    if (!painted.AwaitPaintAfter(0)) return std::nullopt;
    frames.first = *painted.last;
    if (!desk.AwaitResult() || !painted.AwaitPaintAfter(desk.work.deliveredAt)) return std::nullopt;
    frames.sharp = *painted.last;
    desk.work.clock = nullptr;

    platform::testing::Click(viewer->Picture1);
    QCoreApplication::processEvents();
    return frames;
}

std::optional<double> Vipsthumbnail(const QString& tool, const QString& host, QSize screen,
                                    const QTemporaryDir& scratch) {
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(tool, {host, "--size", QString("%1x%2").arg(screen.width()).arg(screen.height()), "-o",
                         scratch.filePath("thumbnail.v")});
    if (!process.waitForFinished(120'000) || process.exitCode() != 0) return std::nullopt;
    return Elapsed(clock);
}

}  // namespace

int bench::FullScreen(const QStringList& files) {
    Desk desk;
    const QString vips = QStandardPaths::findExecutable("vipsthumbnail");
    const QTemporaryDir scratch;
    std::printf("first_ms\tsharp_ms\tvipsthumbnail_ms\tsharp_over_vipsthumbnail\tfile\n");
    for (const QString& host : files) {
        const QString path = desk.base.drives.fromHost(host);
        std::vector<double> first, sharp, tool;
        for (int round = 0; round < kRounds && !path.isEmpty(); ++round) {
            const std::optional<Frames> frames = OpenFullScreen(desk, path);
            if (!frames) break;
            first.push_back(frames->first);
            sharp.push_back(frames->sharp);
            if (vips.isEmpty()) continue;
            if (const std::optional<double> ms = Vipsthumbnail(vips, host, desk.base.screen.SizeTwips() / 15, scratch))
                tool.push_back(*ms);
        }
        if (first.empty()) {
            std::printf("failed\t\t\t\t%s\n", qPrintable(host));
            continue;
        }
        if (tool.empty()) {
            std::printf("%.2f\t%.2f\tn/a\tn/a\t%s\n", bench::Median(first), bench::Median(sharp), qPrintable(host));
        } else {
            std::printf("%.2f\t%.2f\t%.2f\t%.3f\t%s\n", bench::Median(first), bench::Median(sharp), bench::Median(tool),
                        bench::Median(sharp) / bench::Median(tool), qPrintable(host));
        }
    }
    return 0;
}
