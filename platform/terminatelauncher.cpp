/*
 * Sends and listens for the launcher's termination signal over D-Bus. The main program first
 * checks that the launcher's bus name is owned, then broadcasts the signal carrying its own id.
 * The launcher subscribes to that signal, filtered on the id as first argument, and then confirms
 * the subscription with a blocking round trip to the bus.
 */
#include "platform/terminatelauncher.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace platform {

bool isBusNameOwned(const QString& name, const QDBusConnection& bus) {
    if (!bus.isConnected() || !bus.interface())
        return false;
    // A failed or unanswered query gives an invalid reply, which counts as not owned.
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(name);
    return reply.isValid() && reply.value();
}

bool terminateLauncherIfRunning(const QString& launcherId, const QString& mainId,
                                const QDBusConnection& bus) {
    if (!isBusNameOwned(launcherId, bus))
        return false;
    QDBusMessage message = QDBusMessage::createSignal(QString::fromLatin1(terminatelauncher::objectPath),
                                                      QString::fromLatin1(terminatelauncher::interfaceName),
                                                      QString::fromLatin1(terminatelauncher::member));
    message << mainId;
    return bus.send(message);
}

bool observeTerminateLauncher(const QString& mainId, QObject* receiver, const char* slot,
                              QDBusConnection bus) {
    if (!bus.isConnected())
        return false;
    // An empty service accepts the signal from any sender; the argument list makes the bus pass
    // only signals whose first argument equals `mainId`.
    if (!bus.connect(QString(), QString::fromLatin1(terminatelauncher::objectPath),
                     QString::fromLatin1(terminatelauncher::interfaceName),
                     QString::fromLatin1(terminatelauncher::member), QStringList{mainId}, QStringLiteral("s"),
                     receiver, slot))
        return false;
    // The match rule goes out without waiting for the bus; a call that waits for its
    // reply comes back only after the bus has handled everything sent before it.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    return bus.call(ping).type() == QDBusMessage::ReplyMessage;
}

} // namespace platform
