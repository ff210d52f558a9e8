#include "platform/ui/testing/synchronous_work.h"

#include <algorithm>

namespace platform::testing {

void SynchronousWork::Release() {
    while (FinishOne()) {}
    held_ = false;
}

bool SynchronousWork::FinishOne() {
    if (waiting_.empty()) return false;
    Task task = std::move(waiting_.front());
    waiting_.pop_front();
    Finish(task);
    return true;
}

int SynchronousWork::StopsRequested() const {
    return static_cast<int>(
        std::count_if(waiting_.begin(), waiting_.end(), [](const Task& task) { return task.stop.stop_requested(); }));
}

void SynchronousWork::Post(Task task) {
    if (held_) {
        waiting_.push_back(std::move(task));
    } else {
        Finish(task);
    }
}

// Work asked to stop still runs, as real work may have begun; its result is
// dropped all the same.
void SynchronousWork::Finish(Task& task) {
    task.run();
    task.deliver();
}

}  // namespace platform::testing
