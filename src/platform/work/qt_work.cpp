#include "platform/work/qt_work.h"

#include "platform/core/event_guard.h"

#include <QMetaObject>

#include <malloc.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// Every stop is seen within 50 ms; this is for work that misses its stop.
constexpr int kStopGraceMs = 250;

// The pools left with work running: never destroyed, as destroying one waits for its threads.
std::vector<std::unique_ptr<QThreadPool>>& LeftPools() {
    static auto* const pools = new std::vector<std::unique_ptr<QThreadPool>>;
    return *pools;
}

}  // namespace

// What the work under way shares with the service: where completions go
// while the service lives (its receiver, then nowhere), and how much runs.
struct QtWork::Delivery {
    explicit Delivery(QObject* to) : receiver(to) {}
    std::mutex mutex;
    QObject* receiver;
    std::atomic<int> running = 0;
};

QtWork::QtWork() : delivery_(std::make_shared<Delivery>(&receiver_)), pool_(std::make_unique<QThreadPool>()) {}

QtWork::~QtWork() {
    pool_->clear();
    const bool stopped = pool_->waitForDone(kStopGraceMs);
    {
        const std::lock_guard lock(delivery_->mutex);
        delivery_->receiver = nullptr;
    }
    if (!stopped) LeftPools().push_back(std::move(pool_));
}

bool QtWork::LeftWorkRunning() { return !LeftPools().empty(); }

void QtWork::ShareOneHeap() { mallopt(M_ARENA_MAX, 1); }

// A decode frees its big buffers into the allocator's free lists, where they
// stay (once a large buffer has been freed, the allocator keeps later ones in
// its heaps rather than handing them back). When the last running work ends,
// what is free goes back to the system, so a preview leaves the program as
// small as it was.
void QtWork::Post(Task task) {
    pool_->start([task = std::move(task), delivery = delivery_]() mutable {
        if (task.stop.stop_requested()) return;  // dropped before it began
        delivery->running.fetch_add(1);
        task.run();
        if (delivery->running.fetch_sub(1) == 1) malloc_trim(0);
        const std::lock_guard lock(delivery->mutex);
        if (!delivery->receiver) return;
        QMetaObject::invokeMethod(
            delivery->receiver,
            [deliver = std::move(task.deliver)] { RunFromEventLoop("The completion of a piece of work", deliver); },
            Qt::QueuedConnection);
    });
}

}  // namespace platform
