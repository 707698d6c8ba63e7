#pragma once

#include <QObject>
#include <initializer_list>

class QSocketNotifier;

namespace platform {

// Turns SIGTERM, SIGINT, SIGHUP and the like into a Qt signal on the thread that
// owns the watcher (the self-pipe trick: the handler itself only writes a byte).
// One watcher per process.
class UnixSignalWatcher : public QObject {
    Q_OBJECT
  public:
    explicit UnixSignalWatcher(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~UnixSignalWatcher() override;

  signals:
    void signalReceived(int signalNumber);

  private:
    void readPending();
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace platform
