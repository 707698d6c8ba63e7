/*
 * Starts by subscribing to PrepareForSleep and asking logind, asynchronously, for this process's
 * session. The answer leads to followSession, which subscribes to the session's PropertiesChanged
 * signal and reads its current values with GetAll. updateSession merges every result into the two
 * flags and emits a signal only when their combined state flips. Each stop bumps m_generation, so
 * replies to calls made before it are ignored.
 */
#include "app/system/logindsystemevents.h"

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {
constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";
}

LogindSystemEvents::LogindSystemEvents(QDBusConnection bus, QObject* parent)
    : SystemEvents(parent), m_bus(std::move(bus)) {}

LogindSystemEvents::~LogindSystemEvents() {
    stop();
}

void LogindSystemEvents::start() {
    // Without a bus connection nothing happens and m_isStarted stays false, so a later start can
    // try again.
    if (m_isStarted || !m_bus.isConnected())
        return;
    m_isStarted = true;
    const quint64 generation = ++m_generation;
    // The string-based connect delivers the D-Bus signal by name; the slot's signature must match
    // its single boolean argument.
    m_bus.connect(QString::fromLatin1(service), QString::fromLatin1(managerPath),
                  QString::fromLatin1(managerInterface), QStringLiteral("PrepareForSleep"), this,
                  SLOT(prepareForSleep(bool)));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(service), QString::fromLatin1(managerPath), QString::fromLatin1(managerInterface),
        QStringLiteral("GetSessionByPID"));
    // logind's GetSessionByPID takes an unsigned 32-bit PID.
    call << quint32(QCoreApplication::applicationPid());
    // The watcher is a child of this object, so its callback cannot run after the object is
    // destroyed.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *done;
                // An error reply leaves m_sessionPath empty, and no session is followed.
                if (generation != m_generation || !m_isStarted || !reply.isValid())
                    return;
                followSession(reply.value().path());
            });
}

void LogindSystemEvents::stop() {
    if (!m_isStarted)
        return;
    m_isStarted = false;
    // The bump invalidates pending GetSessionByPID and GetAll replies, even if start runs again
    // before they arrive.
    ++m_generation;
    m_bus.disconnect(QString::fromLatin1(service), QString::fromLatin1(managerPath),
                     QString::fromLatin1(managerInterface), QStringLiteral("PrepareForSleep"), this,
                     SLOT(prepareForSleep(bool)));
    // Disconnecting needs the same path that followSession connected with, so it happens only when
    // a session was followed.
    if (!m_sessionPath.isEmpty())
        m_bus.disconnect(QString::fromLatin1(service), m_sessionPath,
                         QString::fromLatin1(propertiesInterface), QStringLiteral("PropertiesChanged"), this,
                         SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    m_sessionPath.clear();
}

void LogindSystemEvents::prepareForSleep(bool isGoingToSleep) {
    if (isGoingToSleep)
        emit willSleep();
    else
        emit didWake();
}

void LogindSystemEvents::followSession(const QString& path) {
    // Stored before connecting so that stop can undo the subscription.
    m_sessionPath = path;
    m_bus.connect(QString::fromLatin1(service), m_sessionPath, QString::fromLatin1(propertiesInterface),
                  QStringLiteral("PropertiesChanged"), this,
                  SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    readSessionProperties();
}

void LogindSystemEvents::readSessionProperties() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(service), m_sessionPath,
                                       QString::fromLatin1(propertiesInterface), QStringLiteral("GetAll"));
    call << QString::fromLatin1(sessionInterface);
    // Unlike start's check, m_isStarted is not tested here; since stop always bumps m_generation,
    // the generation match is enough.
    const quint64 generation = m_generation;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusPendingReply<QVariantMap> reply = *done;
                if (generation != m_generation || !reply.isValid())
                    return;
                updateSession(reply.value());
            });
}

void LogindSystemEvents::sessionPropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                                                  const QStringList& invalidated) {
    // PropertiesChanged fires for every interface on the session object; only the Session
    // interface matters here.
    if (interfaceName != QLatin1String(sessionInterface))
        return;
    // A property announced without its value is read again.
    if (invalidated.contains(QStringLiteral("Active")) || invalidated.contains(QStringLiteral("LockedHint")))
        readSessionProperties();
    // Values that came with the signal apply now; a re-read requested above lands later and
    // overwrites them.
    updateSession(changed);
}

void LogindSystemEvents::updateSession(const QVariantMap& values) {
    // Starting from Active true and unlocked, a first GetAll reporting Active false emits
    // sessionDidResignActive, while Active true and unlocked emits nothing.
    const bool wasActive = m_isActive && !m_isLocked;
    if (values.contains(QStringLiteral("Active")))
        m_isActive = values.value(QStringLiteral("Active")).toBool();
    if (values.contains(QStringLiteral("LockedHint")))
        m_isLocked = values.value(QStringLiteral("LockedHint")).toBool();
    const bool isActive = m_isActive && !m_isLocked;
    // A key missing from values keeps its old flag. For example, LockedHint turning true while
    // Active stays true takes the state from true to false and emits sessionDidResignActive.
    if (wasActive && !isActive)
        emit sessionDidResignActive();
    else if (!wasActive && isActive)
        emit sessionDidBecomeActive();
}
