#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace launcher {

// Starts the main program unless it already runs, then waits until the main
// program tells it to quit. Ends the event loop with 0, or with 1 after printing
// one line when there is no bus or the main program cannot be started.
class AppDelegate : public QObject {
    Q_OBJECT
  public:
    // `launcherPath`: this program's own executable, from which the main one is found.
    AppDelegate(QString launcherPath, QDBusConnection bus, QObject* parent = nullptr);

    // Runs once the event loop runs: the loop cannot be ended before it started.
    void launchMainApplication();

  public slots:
    void terminate();

  private:
    void fail(const QString& line);

    QString m_launcherPath;
    QDBusConnection m_bus;
};

} // namespace launcher
