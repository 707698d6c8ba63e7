// Ends an application whose thread made its network manager, and exits 0 only if
// that manager (and with it its network thread) ended while the application
// still existed.
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <atomic>

#include "VellumParser/networkscheduler.h"

int main(int argc, char** argv) {
    // Set on the scheduler's network thread, where the manager lives and ends.
    std::atomic<bool> endedWhileApplicationExisted = false;
    {
        QCoreApplication app(argc, argv);
        QObject::connect(&NetworkScheduler::forCurrentThread().manager(0), &QObject::destroyed,
                         [&] { endedWhileApplicationExisted = QCoreApplication::instance() != nullptr; });
    }
    return endedWhileApplicationExisted ? 0 : 1;
}
