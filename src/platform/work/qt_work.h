#pragma once

#include "platform/work/work.h"

#include <QObject>
#include <QThreadPool>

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
    QThreadPool pool_;
};

}  // namespace platform
