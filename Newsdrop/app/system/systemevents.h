#pragma once

#include <QObject>

// What the desktop tells a running program about the computer and the user's
// session: sleep and wake, and the session becoming inactive (locked, switched
// away from) and active again. Nothing is reported before start(). Main thread.
class SystemEvents : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    virtual void start() = 0;
    virtual void stop() = 0;

  signals:
    void willSleep();
    void didWake();
    void sessionDidResignActive();
    void sessionDidBecomeActive();
};
