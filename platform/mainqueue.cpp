#include "platform/mainqueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace platform {

void dispatchToMain(std::function<void()> task) {
    // Posted events to one receiver are delivered in posting order, which keeps FIFO.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

bool isMainThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace platform
