/*
 * Exposes the running program on the session bus through org.freedesktop.Application and hands a
 * second start's arguments to it. The adaptor receives the bus methods and passes them to the
 * service, which queues them to whichever handlers were supplied. The free functions derive the
 * object path, turn a command line into addresses, and make the blocking call that forwards them
 * to the instance already running.
 */
#include "app/system/desktopapplication.h"

#include <QDBusMessage>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace {
constexpr const char* interfaceName = "org.freedesktop.Application";
// A second start waits this long for the running program's answer.
constexpr int forwardTimeoutMs = 10000;
} // namespace

DesktopApplicationService::DesktopApplicationService(Handlers handlers, QObject* parent)
    : QObject(parent), m_handlers(std::move(handlers)) {
    // The adaptor takes the service as its parent, so the service owns it; it must exist before
    // exportOn, whose ExportAdaptors flag publishes adaptors only.
    new DesktopApplicationAdaptor(this);
}

bool DesktopApplicationService::exportOn(QDBusConnection bus, const QString& appId) {
    return bus.registerObject(applicationObjectPath(appId), this, QDBusConnection::ExportAdaptors);
}

void DesktopApplicationService::open(const QStringList& uris) {
    QMetaObject::invokeMethod(
        this,
        [this, uris] {
            // An unset handler turns the call into a no-op. Because the queued call is posted to
            // this object, it is dropped if the service is destroyed before the event loop reaches
            // it.
            if (m_handlers.open)
                m_handlers.open(uris);
        },
        Qt::QueuedConnection);
}

void DesktopApplicationService::activateAction(const QString& name) {
    QMetaObject::invokeMethod(
        this,
        [this, name] {
            if (m_handlers.activateAction)
                m_handlers.activateAction(name);
        },
        Qt::QueuedConnection);
}

void DesktopApplicationService::activate() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_handlers.activate)
                m_handlers.activate();
        },
        Qt::QueuedConnection);
}

DesktopApplicationAdaptor::DesktopApplicationAdaptor(DesktopApplicationService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

void DesktopApplicationAdaptor::Activate(const QVariantMap& platformData) {
    (void)platformData;
    m_service->activate();
}

void DesktopApplicationAdaptor::Open(const QStringList& uris, const QVariantMap& platformData) {
    (void)platformData;
    m_service->open(uris);
}

// The action's parameters and platform data are dropped; only its name reaches the handler.
void DesktopApplicationAdaptor::ActivateAction(const QString& actionName, const QVariantList& parameter,
                                               const QVariantMap& platformData) {
    (void)parameter;
    (void)platformData;
    m_service->activateAction(actionName);
}

QString applicationObjectPath(const QString& appId) {
    // The hyphen step makes "org.example.my-app" become "/org/example/my_app", since object path
    // elements cannot contain hyphens.
    QString path = QLatin1Char('/') + appId;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

QStringList argumentsForOpen(const QStringList& arguments, const QString& workingDirectory) {
    static const QRegularExpression schemePrefix(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    QStringList uris;
    for (const QString& argument : arguments) {
        if (argument.isEmpty())
            continue;
        if (schemePrefix.match(argument).hasMatch())
            uris << argument;
        else
            uris << QUrl::fromLocalFile(QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(argument)))
                        .toString(QUrl::FullyEncoded);
    }
    return uris;
}

bool forwardToRunningInstance(const QDBusConnection& bus, const QString& appId, const QStringList& uris) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        appId, applicationObjectPath(appId), QString::fromLatin1(interfaceName),
        uris.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("Open"));
    if (!uris.isEmpty())
        call << uris;
    // Open is sent as (as, a{sv}) and Activate as (a{sv}), so both end with empty platform data.
    call << QVariantMap();
    // This process exits right after; it has nothing to do while it waits.
    const QDBusMessage reply = bus.call(call, QDBus::Block, forwardTimeoutMs);
    // An error reply, including a timeout or a missing owner of appId, is not a ReplyMessage and
    // gives false.
    return reply.type() == QDBusMessage::ReplyMessage;
}
