#pragma once

#include "platform/work/work.h"

#include <QObject>
#include <QThreadPool>

#include <memory>

namespace platform {

// Work on a thread pool of the program's own; completions arrive through the
// GUI thread's event loop, and whatever they throw goes to the log. Going
// away, it waits a moment for the work already running, which was asked to
// stop when its job was dropped; work that has not stopped by then is left to
// end with the process, whose exit it must not hold, and delivers nothing.
class QtWork : public WorkService {
public:
    QtWork();
    ~QtWork() override;
    QtWork(const QtWork&) = delete;
    QtWork& operator=(const QtWork&) = delete;

    // Whether any service went away leaving work running: the process then
    // ends without running its static destructors under that work.
    static bool LeftWorkRunning();
    // Makes every thread allocate from the one heap the end of work trims:
    // a thread's own heap keeps what was freed at its top however it is
    // trimmed, and a JPEG XL decode runs on a thread per core, each with one.
    // Called first in main, before any thread starts.
    static void ShareOneHeap();

protected:
    void Post(Task task) override;

private:
    struct Delivery;
    QObject receiver_;                    // lives on the GUI thread, where completions run
    std::shared_ptr<Delivery> delivery_;  // shared with the work under way
    std::unique_ptr<QThreadPool> pool_;
};

}  // namespace platform
