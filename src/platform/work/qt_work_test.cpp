/*
 * Checks the thread pool service with real threads: where work and completions run, what
 * cancelling does, and what a throwing piece of work yields. Completions are queued to the test's
 * own thread, so each test must pump the event loop to see one.
 */
#include "platform/work/qt_work.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <optional>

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

}  // namespace
}  // namespace platform
