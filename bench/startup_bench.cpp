// The start-up mode: launches the program and a minimal Qt Widgets window in
// turn, each under the same X display, and watches the display itself: the
// time from launch to the window's map, to its first drawn frame (the
// window's pixels first change after the map), and the resident memory once
// idle. Rounds are interleaved; medians print, with the ratios.

#include "bench/bench_window.h"
#include "bench/modes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace bench {

namespace {

// Startup is the entry: it opens one Display, makes a scratch home, and calls Measure once per
// variant in each round. Measure forks the child through Spawn, waits on the Display for a mapped
// window carrying the child's pid, polls that window's pixels, reads the child's memory from /proc
// and then ends it. The resulting Launch goes into that variant's Series, and PrintRow reduces
// each Series to medians against the minimal window's. The X connection is shared by all launches,
// and children run one at a time, since Measure reaps its child before returning.
constexpr int kRounds = 9;
constexpr int kTimeoutMs = 10000;
constexpr auto kSettle = std::chrono::milliseconds(500);
// Measure looks for a changed picture for this long at most. It counts towards kTimeoutMs, as does
// kSettle, so a window that never changes spends 1.5 s of the 10 s after its map.
constexpr auto kRedrawWait = std::chrono::milliseconds(1000);

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// xcb_connect returns an object even when connecting fails, and that one has to go through
// xcb_disconnect as well, so the deleter needs no error check.
struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// Both times are milliseconds counted from just before the fork, so the cost of starting the
// process is in them; frameMs is never below mappedMs.
struct Launch {
    double mappedMs = 0;
    double frameMs = 0;
    long idleKiB = 0;
};

// Reads the VmRSS line of the process's status, such as "VmRSS:    51200 kB": the six-character
// label is cut, the rest trimmed, and the first word, 51200, is the result. A process that is gone
// or has no such line gives 0, so the child must still be running when this is called.
long ResidentKiB(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

class Display {
public:
    // Asks the root window to report its children's changes, which is how waitForMap learns of a
    // new top-level window without knowing its id. After a failed connection root_ and pidAtom_
    // stay XCB_NONE, so ok() has to be checked before anything else is called.
    Display() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_.get()) != 0) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_.get(), root_, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        // The third argument, 0, makes the server create the atom if no client has used the name
        // yet. The length leaves out the terminating zero, so 11 characters are sent.
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(connection_.get(), xcb_intern_atom(connection_.get(), 0, sizeof name - 1, name),
                                  nullptr),
            &std::free);
        if (atom) pidAtom_ = atom->atom;
        xcb_flush(connection_.get());
    }
    bool ok() const { return xcb_connection_has_error(connection_.get()) == 0 && pidAtom_ != XCB_NONE; }

    // The first window of the process mapped on the root, or none by the deadline.
    std::optional<xcb_window_t> waitForMap(pid_t pid, Clock::time_point deadline) {
        while (Clock::now() < deadline) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(nextEvent(deadline), &std::free);
            // The mask drops the top bit, which X sets on events sent by another client. A null
            // event means a wait that ended with nothing, and the loop's own condition decides
            // whether time is left.
            if (!event || (event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            if (pidOf(map->window) == pid) return map->window;
        }
        return std::nullopt;
    }

    // Copies the window's current contents from the server, or returns an empty string when a
    // request fails. The size is asked for on each call because xcb_get_image refuses a rectangle
    // reaching outside the window, which may have been resized since the last look.
    std::string pixels(xcb_window_t window) {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(connection_.get(), xcb_get_geometry(connection_.get(), window), nullptr),
            &std::free);
        if (!geometry) return {};
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
            xcb_get_image_reply(connection_.get(),
                                xcb_get_image(connection_.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                              geometry->width, geometry->height, ~0U),
                                nullptr),
            &std::free);
        if (!image) return {};
        return {reinterpret_cast<const char*>(xcb_get_image_data(image.get())),
                static_cast<std::size_t>(xcb_get_image_data_length(image.get()))};
    }

private:
    xcb_generic_event_t* nextEvent(Clock::time_point deadline) {
        // The queue is looked at before the socket: while waiting for a reply, xcb may already
        // have read events into its own queue, and poll would not wake for those.
        if (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get())) return event;
        pollfd watch{xcb_get_file_descriptor(connection_.get()), POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // A negative timeout would make poll wait without end, so a deadline already passed
        // becomes 0, which returns at once.
        poll(&watch, 1, static_cast<int>(std::max<long long>(left, 0)));
        return xcb_poll_for_event(connection_.get());
    }

    // Reads one 32-bit item of the pid property. A window without it gives -1, which matches no
    // child, as Measure gives up on a negative pid before it waits for a window.
    pid_t pidOf(xcb_window_t window) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection_.get(),
                                   xcb_get_property(connection_.get(), 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1),
                                   nullptr),
            &std::free);
        if (!reply || xcb_get_property_value_length(reply.get()) != 4) return -1;
        return static_cast<pid_t>(*static_cast<const uint32_t*>(xcb_get_property_value(reply.get())));
    }

    Connection connection_;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t pidAtom_ = XCB_NONE;
};

// Everything the child needs is made before the fork: between fork and exec
// a child of a threaded process may only make async-signal-safe calls.
pid_t Spawn(const QString& program, const char* argument, const QString& folder, const QString& home) {
    const QByteArray path = QFile::encodeName(program);
    const QByteArray cwd = QFile::encodeName(folder);
    // The child inherits this process's environment except for three entries. The two XDG folders
    // keep the user's own settings and runtime files out of the measurement. The platform must be
    // set to xcb because the bench's main puts "offscreen" into the environment when nothing is
    // set, and such a child would never map a window on the display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + "/config");
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + "/runtime");
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    std::vector<QByteArray> entries;
    for (const QString& entry : environment.toStringList()) entries.push_back(QFile::encodeName(entry));
    std::vector<char*> envp;
    // The pointers are taken once the list is complete and stay valid because entries lives until
    // execve. The closing null marks the end of the list.
    for (QByteArray& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // A null argument simply ends argv after the program's path, and the second null is then never
    // reached.
    std::vector<char*> argv{const_cast<char*>(path.constData()), const_cast<char*>(argument), nullptr};
    const pid_t pid = fork();
    // The parent returns here, with -1 when the fork failed. In the child, chdir comes before
    // execve, so a relative program path would be looked up from the new folder.
    if (pid != 0) return pid;
    if (chdir(cwd.constData()) == 0) execve(path.constData(), argv.data(), envp.data());
    // _exit skips the exit handlers and the stdio flush, which would otherwise print the parent's
    // buffered output a second time. The parent sees such a child as one whose window never
    // appears.
    _exit(127);
}

// `argument` may be null: no argument.
std::optional<Launch> Measure(Display& display, const QString& program, const char* argument, const QString& folder,
                              const QString& home) {
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + std::chrono::milliseconds(kTimeoutMs);
    const pid_t pid = Spawn(program, argument, folder, home);
    if (pid < 0) return std::nullopt;
    std::optional<Launch> launch;
    if (const std::optional<xcb_window_t> window = display.waitForMap(pid, deadline)) {
        Launch measured;
        measured.mappedMs = Since(start);
        // This is the fallback for a window that shows no change during the redraw wait: its frame
        // time then equals its map time but for the moment between the two calls.
        measured.frameMs = Since(start);
        // Drawing follows the map at once; a window unchanged for a while was
        // drawn before this first look.
        const std::string first = display.pixels(*window);
        const Clock::time_point giveUp = Clock::now() + kRedrawWait;
        while (Clock::now() < giveUp) {
            if (display.pixels(*window) != first) {
                measured.frameMs = Since(start);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(kSettle);
        measured.idleKiB = ResidentKiB(pid);
        // The whole measurement has to end before the deadline, not just the map: a window mapped
        // at 9.6 s is past 10 s after the settling time alone, and the launch is discarded.
        if (Clock::now() < deadline) launch = measured;
    }
    kill(pid, SIGTERM);
    // Waiting reaps the child and makes sure it is gone before the next launch starts, so two
    // programs never compete for the processor or the display.
    waitpid(pid, nullptr, 0);
    return launch;
}

struct Series {
    std::vector<double> mapped, frame, idle;
    void add(const Launch& launch) {
        mapped.push_back(launch.mappedMs);
        frame.push_back(launch.frameMs);
        idle.push_back(static_cast<double>(launch.idleKiB));
    }
};

// Times are printed with their ratio to the floor's median, but memory as a difference, because a
// ratio would hide the absolute cost. Medians of 51200 and 40960 KiB print as 50.0 and +10.0 MiB.
// Both series need at least one launch.
void PrintRow(const char* what, const Series& series, const Series& floor) {
    std::printf("%s\t%.1f\t%.2f\t%.1f\t%.2f\t%.1f\t%+.1f\n", what, Median(series.mapped),
                Median(series.mapped) / Median(floor.mapped), Median(series.frame),
                Median(series.frame) / Median(floor.frame), Median(series.idle) / 1024,
                (Median(series.idle) - Median(floor.idle)) / 1024);
}

}  // namespace

int Startup(const QStringList& arguments) {
    Display display;
    if (!display.ok()) {
        std::fprintf(stderr, "The start-up mode needs an X display: run it under xvfb-run -a.\n");
        return 2;
    }
    QTemporaryDir home;
    QDir(home.path()).mkpath("config");
    QDir(home.path()).mkpath("runtime");
    // The XDG rules require the runtime folder to be open to its owner alone, and Qt warns about
    // one that is not.
    QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The working folder for all rows but the last, so what lies in the folder the bench was
    // started from does not affect them. The home around it is shared by all launches, so what one
    // run writes there is still present for the next.
    const QString empty = home.filePath("empty");
    QDir(home.path()).mkpath("empty");
    QStringList rest = arguments;
    // Another build of the program, measured in the same rounds: a before and
    // after taken side by side.
    QString beside;
    if (rest.size() >= 2 && rest.first() == "--beside") {
        // Made absolute because Spawn changes the folder before it executes the program.
        beside = QFileInfo(rest.at(1)).absoluteFilePath();
        rest = rest.mid(2);
    }
    const QString folder = rest.isEmpty() ? empty : QFileInfo(rest.first()).absoluteFilePath();
    Series minimal, minimalText, program, besideProgram, programInFolder;
    for (int round = 0; round < kRounds; ++round) {
        const std::optional<Launch> floor =
            Measure(display, QStringLiteral(QP_MINIMAL_WINDOW), nullptr, empty, home.path());
        const std::optional<Launch> text =
            Measure(display, QStringLiteral(QP_MINIMAL_WINDOW), "--text", empty, home.path());
        const std::optional<Launch> own = Measure(display, QStringLiteral(QP_PROGRAM), nullptr, empty, home.path());
        // One missed launch ends the mode before any table is printed, so the variants always have
        // the same number of rounds behind their medians.
        if (!floor || !text || !own) {
            std::fprintf(stderr, "A window did not show within %d ms.\n", kTimeoutMs);
            return 1;
        }
        minimal.add(*floor);
        minimalText.add(*text);
        program.add(*own);
        if (!beside.isEmpty()) {
            const std::optional<Launch> other = Measure(display, beside, nullptr, empty, home.path());
            if (!other) {
                std::fprintf(stderr, "%s did not show within %d ms.\n", qPrintable(beside), kTimeoutMs);
                return 1;
            }
            besideProgram.add(*other);
        }
        if (rest.isEmpty()) continue;
        const std::optional<Launch> inFolder =
            Measure(display, QStringLiteral(QP_PROGRAM), nullptr, folder, home.path());
        if (!inFolder) {
            std::fprintf(stderr, "The program did not show within %d ms in %s.\n", kTimeoutMs, qPrintable(folder));
            return 1;
        }
        programInFolder.add(*inFolder);
    }
    std::printf("window\tmapped_ms\tmapped_ratio\tframe_ms\tframe_ratio\tidle_mib\tidle_over_minimal_mib\n");
    // The minimal window is measured against itself, so its ratios are 1.00 and its memory
    // difference +0.0. The two optional rows below repeat the conditions under which their series
    // were filled, which keeps empty series away from Median.
    PrintRow("minimal", minimal, minimal);
    PrintRow("minimal with text", minimalText, minimal);
    PrintRow("program", program, minimal);
    if (!beside.isEmpty()) PrintRow(qPrintable(beside), besideProgram, minimal);
    if (!rest.isEmpty()) PrintRow(qPrintable("program in " + folder), programInFolder, minimal);
    return 0;
}

}  // namespace bench
