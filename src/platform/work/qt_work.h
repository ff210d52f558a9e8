#pragma once

#include "platform/work/work.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>

namespace platform {

// Work on a thread pool of the program's own; completions arrive through the
// GUI thread's event loop. Going away, it waits only for the work already
// running, which was asked to stop when its job was dropped.
class QtWork : public WorkService {
public:
    QtWork();
    ~QtWork() override;
    QtWork(const QtWork&) = delete;
    QtWork& operator=(const QtWork&) = delete;

protected:
    void Post(Task task) override;

private:
    QObject receiver_;  // lives on the GUI thread, where completions run
    std::atomic<int> running_ = 0;
    QThreadPool pool_;
};

}  // namespace platform
