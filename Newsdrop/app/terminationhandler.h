#pragma once

#include <QObject>

class AppDelegate;

namespace platform {
class UnixSignalWatcher;
}

// Runs the delegate's termination steps exactly once however the program ends:
// Quit (the application's aboutToQuit), SIGTERM, SIGINT or SIGHUP (which then
// quit the event loop), and saves when the session manager asks before a logout.
class TerminationHandler : public QObject {
    Q_OBJECT
  public:
    TerminationHandler(AppDelegate& delegate, platform::UnixSignalWatcher* signalWatcher,
                       QObject* parent = nullptr);

    void terminate();
    [[nodiscard]] bool hasTerminated() const { return m_hasTerminated; }
    // The termination steps ran and could not save everything.
    [[nodiscard]] bool saveFailed() const { return m_saveFailed; }

  private:
    AppDelegate& m_delegate;
    bool m_hasTerminated = false;
    bool m_saveFailed = false;
};
