#pragma once

#include "platform/work/work.h"

#include <deque>

namespace platform::testing {

// Work run on the calling thread, so tests are deterministic. By default each
// piece runs at once and its completion before Start returns; held, pieces
// wait until the test lets them finish, as slow work would.
class SynchronousWork : public WorkService {
public:
    void Hold() { held_ = true; }
    // Finishes the waiting pieces in the order they were started, then runs
    // new ones at once again.
    void Release();
    // Finishes the oldest waiting piece; false when none waits.
    bool FinishOne();
    int Waiting() const { return static_cast<int>(waiting_.size()); }
    // How many of the waiting pieces have been asked to stop.
    int StopsRequested() const;

protected:
    void Post(Task task) override;

private:
    static void Finish(Task& task);
    bool held_ = false;
    std::deque<Task> waiting_;
};

}  // namespace platform::testing
