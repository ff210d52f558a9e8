#include "bench/bench_window.h"
#include "bench/modes.h"
#include "fullscreen/full_screen.h"
#include "platform/ui/testing/user_input.h"
#include "platform/work/qt_work.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr double kStepGoalMs = 50;
constexpr double kZoomGoalMs = 500;
constexpr double kZoomPeakGoalMiB = 60;

double Elapsed(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

// Runs the event loop until `done`, a minute at most.
bool Await(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 60'000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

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
    bench::Services base;
    CountedWork work;
    platform::Services services{base.drives,   base.files, base.registry,
                                base.messages, base.shell, base.clock,
                                base.screen,   work,       platform::testing::kApplicationTitle};
    main_window::Form1 form{services};
    fullscreen::FullScreen full{form};
};

// Notes when a widget is painted, on the clock given: first, last, and first
// while `sharp` holds (the picture it shows then is sharp).
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, const QElapsedTimer& clock, std::function<bool()> isSharp = {})
        : clock_(clock), isSharp_(std::move(isSharp)) {
        widget->installEventFilter(this);
    }
    std::optional<double> first;
    std::optional<double> last;
    std::optional<double> sharp;
    bool AwaitPaintAfter(double since) {
        return Await([&] { return last && *last >= since; });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        last = Elapsed(clock_);
        if (!first) first = last;
        if (!sharp && isSharp_ && isSharp_()) sharp = last;
        return false;
    }

private:
    const QElapsedTimer& clock_;
    std::function<bool()> isSharp_;
};

QString FolderOf(const QString& path) {
    const qsizetype cut = path.lastIndexOf('\\');
    return cut == 2 ? path.left(3) : path.left(cut);
}

// Previews the file as a click on it does and lets its picture arrive; with
// `prepared`, also its drawing at the screen's size.
bool Preview(Desk& desk, const QString& path, bool prepared) {
    desk.form.Combo1.setText(main_window::kAllReadable);
    desk.form.Dir1.setPath(FolderOf(path));
    platform::testing::ClickFileEntry(desk.form.File1, path.mid(path.lastIndexOf('\\') + 1));
    if (!Await([&] { return !desk.form.Label4.Caption().isEmpty(); })) return false;
    return !prepared || Await([&] { return desk.full.Prepared(path); });
}

// From `act` to the viewer's picture painted at once (`first`), and to the
// file's own drawing at the screen's size painted (`sharp`).
struct Frames {
    double first = 0;
    double sharp = 0;
};

std::optional<Frames> TimeToSharp(Desk& desk, const std::function<void()>& act) {
    QElapsedTimer clock;
    clock.start();
    act();
    fullscreen::Form2* viewer = desk.full.Viewer();
    if (viewer == nullptr) return std::nullopt;
    PaintWatch painted(viewer->Image1.widget(), clock, [&] { return desk.full.Drawn(); });
    if (!Await([&] { return painted.sharp.has_value(); }) || !painted.first) return std::nullopt;
    return Frames{*painted.first, *painted.sharp};
}

void Close(Desk& desk) {
    if (desk.full.Viewer() != nullptr) platform::testing::Click(desk.full.Viewer()->Picture1);
    QCoreApplication::processEvents();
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

void Key(Desk& desk, Qt::Key key) { QTest::keyClick(desk.full.Viewer()->Picture1.widget(), key); }

struct Round {
    Frames click;     // the click right after the preview: its drawing, then the sharp one
    double prepared;  // the click once the previewed file was prepared
    double stepNear;  // to the next file, prepared while the first was shown
    double stepFar;   // to the last, prepared by no one
    double zoom;      // `1`: the region at one picture pixel per screen pixel, sharp
    double zoomPeak;  // and the memory that took over what was held before it, MiB
};

std::optional<Round> Failed(const char* stage) {
    std::fprintf(stderr, "failed at %s\n", stage);
    return std::nullopt;
}

// One round over five names for the same file: a.EXT ... e.EXT.
std::optional<Round> RunRound(Desk& desk, const QString& folder, const QString& suffix) {
    const QString a = folder + "\\a." + suffix;
    Round round{};
    if (!Preview(desk, a, false)) return Failed("the preview");
    const auto click = TimeToSharp(desk, [&] { platform::testing::Click(desk.form.Image1); });
    if (!click) return Failed("the click");
    round.click = *click;
    Close(desk);

    if (!Preview(desk, a, true)) return Failed("the preparation of the previewed file");
    const auto prepared = TimeToSharp(desk, [&] { platform::testing::Click(desk.form.Image1); });
    if (!prepared) return Failed("the click on the prepared file");
    round.prepared = prepared->sharp;

    if (!Await([&] { return desk.full.Prepared(folder + "\\b." + suffix); })) return Failed("the neighbour");
    const auto near = TimeToSharp(desk, [&] { Key(desk, Qt::Key_Right); });
    if (!near) return Failed("the step to the neighbour");
    round.stepNear = near->sharp;
    if (!Await([&] { return !desk.form.Label4.Caption().isEmpty(); })) return Failed("the neighbour's preview");
    const auto far = TimeToSharp(desk, [&] { Key(desk, Qt::Key_End); });
    if (!far) return Failed("the step to the last file");
    round.stepFar = far->sharp;

    // Once the work around it is done, only the zoom's drawing is under way.
    if (!Await([&] { return desk.full.Prepared(folder + "\\d." + suffix) && !desk.form.Label4.Caption().isEmpty(); }))
        return Failed("the last file's neighbour");
    QElapsedTimer clock;
    clock.start();
    desk.work.clock = &clock;
    const bench::MemoryWatch watch;
    const int before = desk.work.delivered;
    PaintWatch painted(desk.full.Viewer()->Image1.widget(), clock);
    Key(desk, Qt::Key_1);
    if (!Await([&] { return desk.work.delivered > before; }) || !painted.AwaitPaintAfter(desk.work.deliveredAt))
        return Failed("the zoom");
    round.zoom = *painted.last;
    round.zoomPeak = watch.overIdleMiB();
    desk.work.clock = nullptr;
    Close(desk);
    return round;
}

const char* Met(double value, double goal) { return value <= goal ? "met" : "NOT MET"; }

}  // namespace

int bench::FullScreen(const QStringList& files) {
    Desk desk;
    const QString vips = QStandardPaths::findExecutable("vipsthumbnail");
    const QTemporaryDir scratch;
    std::printf(
        "click_first_ms\tclick_sharp_ms\tvipsthumbnail_ms\tsharp_over_vipsthumbnail\tprepared_click_ms\t"
        "step_prepared_ms\tstep_unprepared_ms\tzoom_100_ms\tzoom_peak_over_shown_mib\tgoals\tfile\n");
    for (const QString& host : files) {
        // Five names for the file, so that it has neighbours to step to.
        const QTemporaryDir names;
        const QString suffix = QFileInfo(host).suffix();
        for (const char* name : {"a", "b", "c", "d", "e"})
            QFile::link(QFileInfo(host).absoluteFilePath(), names.filePath(QString(name) + "." + suffix));
        const QString folder = desk.base.drives.fromHost(names.path());
        std::vector<double> first, sharp, tool, prepared, near, far, zoom, peak;
        for (int round = 0; round < kRounds && !folder.isEmpty(); ++round) {
            const std::optional<Round> r = RunRound(desk, folder, suffix);
            if (!r) break;
            first.push_back(r->click.first);
            sharp.push_back(r->click.sharp);
            prepared.push_back(r->prepared);
            near.push_back(r->stepNear);
            far.push_back(r->stepFar);
            zoom.push_back(r->zoom);
            peak.push_back(r->zoomPeak);
            if (vips.isEmpty()) continue;
            if (const std::optional<double> ms =
                    Vipsthumbnail(vips, host, desk.base.screen.SizeTwips(desk.form) / 15, scratch))
                tool.push_back(*ms);
        }
        if (first.empty()) {
            std::printf("failed\t\t\t\t\t\t\t\t\t\t%s\n", qPrintable(host));
            continue;
        }
        const QString vipsText =
            tool.empty() ? QString("n/a\tn/a")
                         : QString("%1\t%2").arg(Median(tool), 0, 'f', 2).arg(Median(sharp) / Median(tool), 0, 'f', 3);
        const QString goals = QString("click %1, step %2, zoom %3 and %4")
                                  .arg(Met(Median(prepared), kStepGoalMs), Met(Median(near), kStepGoalMs),
                                       Met(Median(zoom), kZoomGoalMs), Met(Median(peak), kZoomPeakGoalMiB));
        std::printf("%.2f\t%.2f\t%s\t%.2f\t%.2f\t%.2f\t%.2f\t%.1f\t%s\t%s\n", Median(first), Median(sharp),
                    qPrintable(vipsText), Median(prepared), Median(near), Median(far), Median(zoom), Median(peak),
                    qPrintable(goals), qPrintable(host));
    }
    return 0;
}
