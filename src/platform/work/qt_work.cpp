/*
 * Runs tasks on pool threads and queues each completion to the thread the receiver lives on.
 */
#include "platform/work/qt_work.h"

#include <QMetaObject>

namespace platform {

QtWork::QtWork() = default;

QtWork::~QtWork() {
    pool_.clear();
    // Running tasks hold a pointer to receiver_, so they must end before it goes.
    pool_.waitForDone();
}

void QtWork::Post(Task task) {
    pool_.start([task = std::move(task), receiver = &receiver_]() mutable {
        if (task.stop.stop_requested()) return;  // dropped before it began
        task.run();
        QMetaObject::invokeMethod(receiver, std::move(task.deliver), Qt::QueuedConnection);
    });
}

}  // namespace platform
