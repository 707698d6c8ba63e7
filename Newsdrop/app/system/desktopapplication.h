#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QStringList>
#include <QVariantMap>
#include <functional>

// The running program's org.freedesktop.Application object: how launchers, the
// desktop and a second start of the program hand over addresses, files and actions.
// Every method replies at once; the work runs on the next turn of the event loop.
class DesktopApplicationService : public QObject {
    Q_OBJECT
  public:
    struct Handlers {
        std::function<void(const QStringList& uris)> open;
        std::function<void(const QString& name)> activateAction;
        std::function<void()> activate{};
    };

    explicit DesktopApplicationService(Handlers handlers, QObject* parent = nullptr);

    // Exports the object at the application id's object path. False when the bus
    // refused it.
    bool exportOn(QDBusConnection bus, const QString& appId);

    void open(const QStringList& uris);
    void activateAction(const QString& name);
    void activate();

  private:
    Handlers m_handlers;
};

class DesktopApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
  public:
    explicit DesktopApplicationAdaptor(DesktopApplicationService* service);

  public slots:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& actionName, const QVariantList& parameter,
                        const QVariantMap& platformData);

  private:
    DesktopApplicationService* m_service;
};

// "/org/example/App" for "org.example.App", as the desktop entry rules derive it.
[[nodiscard]] QString applicationObjectPath(const QString& appId);

// The command line as addresses for Open: texts with a scheme stay as written,
// everything else is a path, made absolute against `workingDirectory` (the running
// program has a working directory of its own) and written as a file: URL.
[[nodiscard]] QStringList argumentsForOpen(const QStringList& arguments, const QString& workingDirectory);

// A second start: hands `uris` to the program that owns `appId` (Open, or Activate
// without any) and waits for its answer. False when no answer came.
[[nodiscard]] bool forwardToRunningInstance(const QDBusConnection& bus, const QString& appId,
                                            const QStringList& uris);
