#include "platform/mainqueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "platform/threadhandoff.h"

namespace platform {

void dispatchToMain(std::function<void()> task) {
    // Posted events to one receiver are delivered in posting order, which keeps FIFO.
    QMetaObject::invokeMethod(QCoreApplication::instance(), handoff::PostedCall(std::move(task)),
                              Qt::QueuedConnection);
}

bool isMainThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool isMainThreadOrNoApplication() {
    return !QCoreApplication::instance() || isMainThread();
}

void failOffMainThread(const char* function) {
    qFatal("%s called off the main thread", function);
}

} // namespace platform
