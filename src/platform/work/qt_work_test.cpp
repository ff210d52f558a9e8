#include "platform/work/qt_work.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace platform {
namespace {

// Runs the GUI thread's event loop until `done` holds; a generous bound only
// keeps a broken build from hanging.
template <class Done>
bool SpinUntil(Done done) {
    const QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::yieldCurrentThread();
    }
    // Asked once more, so a condition met just as the time ran out still counts.
    return done();
}

TEST(QtWork, RunsAwayFromTheGuiThreadAndDeliversOnIt) {
    QtWork work;
    QThread* const gui = QThread::currentThread();
    QThread* ranOn = nullptr;
    QThread* deliveredOn = nullptr;
    std::optional<int> result;
    const Job job = work.Start<int>(
        [&](const std::stop_token&) {
            ranOn = QThread::currentThread();
            return 42;
        },
        [&](int value) {
            deliveredOn = QThread::currentThread();
            result = value;
        });
    ASSERT_TRUE(SpinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, 42);
    EXPECT_NE(ranOn, gui);
    EXPECT_EQ(deliveredOn, gui);
    // The job is marked over before its completion is called, so it is no longer pending here.
    EXPECT_FALSE(job.Pending());
}

TEST(QtWork, ADroppedJobIsAskedToStopAndNothingWaitsForIt) {
    // Atomic because the pool thread sets these while the test thread polls them.
    std::atomic<bool> started = false;
    std::atomic<bool> sawStop = false;
    bool delivered = false;
    {
        QtWork work;
        Job job = work.Start<int>(
            [&](const std::stop_token& stop) {
                started = true;
                while (!stop.stop_requested()) QThread::yieldCurrentThread();
                sawStop = true;
                return 1;
            },
            [&](int) { delivered = true; });
        // Cancelling before the work began would make the pool skip it, and sawStop would stay
        // false.
        ASSERT_TRUE(SpinUntil([&] { return started.load(); }));
        EXPECT_TRUE(job.Pending());
        job.Cancel();
        // False at once, though the work may still be running: Cancel lets go of the shared state
        // without waiting.
        EXPECT_FALSE(job.Pending());
        ASSERT_TRUE(SpinUntil([&] { return sawStop.load(); }));
    }  // the service waits for the running work, which has stopped
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

TEST(QtWork, WorkThatThrowsGivesAnEmptyResult) {
    QtWork work;
    std::optional<QString> result;
    const Job job = work.Start<QString>([](const std::stop_token&) -> QString { throw std::runtime_error("broken"); },
                                        [&](const QString& value) { result = value; });
    ASSERT_TRUE(SpinUntil([&] { return result.has_value(); }));
    // The exception is caught on the pool thread and replaced by a default QString, which is null;
    // the completion still runs.
    EXPECT_TRUE(result->isNull());
}

// Messages of the work service's log, kept while the test runs.
std::vector<QString> gLogged;
void KeepLogged(QtMsgType, const QMessageLogContext& context, const QString& message) {
    gLogged.push_back(QString::fromUtf8(context.category) + ": " + message);
}

TEST(QtWork, ACompletionThatThrowsAnythingIsLoggedAndTheNextStillRuns) {
    gLogged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepLogged);
    QtWork work;
    bool last = false;
    const std::function<void(int)> throwers[] = {
        [](int) { throw std::runtime_error("broken"); },
        [](int) { throw 42; },
    };
    std::vector<Job> jobs;
    for (const auto& thrower : throwers)
        jobs.push_back(work.Start<int>([](const std::stop_token&) { return 1; }, thrower));
    ASSERT_TRUE(SpinUntil([&] { return gLogged.size() == 2; }));
    const Job after = work.Start<int>([](const std::stop_token&) { return 1; }, [&](int) { last = true; });
    EXPECT_TRUE(SpinUntil([&] { return last; }));
    qInstallMessageHandler(previous);
    ASSERT_EQ(gLogged.size(), 2u);
    EXPECT_TRUE(std::any_of(gLogged.begin(), gLogged.end(), [](const QString& m) { return m.contains("broken"); }));
    EXPECT_TRUE(std::all_of(gLogged.begin(), gLogged.end(),
                            [](const QString& m) { return m.startsWith("quorvane.events: "); }));
}

// A decode that misses its stop must not hold the program's exit.
TEST(QtWork, GoingAwayItLeavesWorkThatDoesNotStopRunningAndDeliversNothing) {
    std::atomic<bool> started = false;
    std::atomic<bool> release = false;
    std::atomic<bool> finished = false;
    bool delivered = false;
    auto work = std::make_unique<QtWork>();
    const Job job = work->Start<int>(
        [&](const std::stop_token&) {
            started = true;
            const QDeadlineTimer deadline(20000);
            while (!release && !deadline.hasExpired()) QThread::msleep(1);
            finished = true;
            return 1;
        },
        [&](int) { delivered = true; });
    ASSERT_TRUE(SpinUntil([&] { return started.load(); }));
    work.reset();
    EXPECT_FALSE(finished) << "the service waited for the work to end";
    EXPECT_TRUE(QtWork::LeftWorkRunning());
    release = true;
    ASSERT_TRUE(SpinUntil([&] { return finished.load(); }));
    QThread::msleep(20);
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

}  // namespace
}  // namespace platform
