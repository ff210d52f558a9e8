#include "platform/work/qt_work.h"

#include <QMetaObject>

#include <malloc.h>

namespace platform {

QtWork::QtWork() = default;

QtWork::~QtWork() {
    pool_.clear();
    pool_.waitForDone();
}

// A decode frees its big buffers into the allocator's free lists, where they
// stay (once a large buffer has been freed, the allocator keeps later ones in
// its heaps rather than handing them back). When the last running work ends,
// what is free goes back to the system, so a preview leaves the program as
// small as it was.
void QtWork::Post(Task task) {
    pool_.start([this, task = std::move(task)]() mutable {
        if (task.stop.stop_requested()) return;  // dropped before it began
        running_.fetch_add(1);
        task.run();
        if (running_.fetch_sub(1) == 1) malloc_trim(0);
        QMetaObject::invokeMethod(&receiver_, std::move(task.deliver), Qt::QueuedConnection);
    });
}

}  // namespace platform
