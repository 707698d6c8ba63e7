/*
 * Shows the tray icon only once a panel can host it. show() records the request and starts
 * following hosts. Every change in what is known (a D-Bus answer, a host registering, an XEmbed
 * tray appearing) calls hostMayHaveArrived, which makes the QSystemTrayIcon at most once. Until
 * then the icon, tooltip and menu are only stored, and makeTrayIcon applies them. StatusNotifier
 * hosts are followed on the session bus, and XEmbed trays through Qt's xcb native interface.
 */
#include "app/statusmenu/traystatusitem.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

#include "app/statusmenu/exportedmenutext.h"
#include "platform/console.h"

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

// "xcb" is Qt's X11 platform; an XEmbed tray is looked for only there.
bool isX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The XEmbed tray manager of the primary screen, found the way Qt's own tray finds it.
bool hasXEmbedTray() {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = QGuiApplication::primaryScreen();
    return isX11() && native && screen &&
           native->nativeResourceForScreen(QByteArrayLiteral("traywindow"), screen) != nullptr;
}

} // namespace

QString noTrayHostMessage() {
    return QStringLiteral("Newsdrop needs a system tray to show its icon: no StatusNotifierItem host or "
                          "XEmbed tray is running. It keeps running and shows the icon when one appears.");
}

TrayStatusItem::TrayStatusItem(QObject* parent) : QObject(parent) {}

// Stored as well, so that a tray icon made later starts with it.
void TrayStatusItem::setIcon(const QIcon& icon) {
    m_icon = icon;
    if (m_trayIcon)
        m_trayIcon->setIcon(icon);
}

void TrayStatusItem::setToolTip(const QString& toolTip) {
    m_toolTip = toolTip;
    if (m_trayIcon)
        m_trayIcon->setToolTip(toolTip);
}

// Before the icon exists the menu is only stored; makeTrayIcon sets and exports it then.
void TrayStatusItem::setMenu(QMenu* menu) {
    m_menu = menu;
    if (!m_trayIcon)
        return;
    m_trayIcon->setContextMenu(menu);
    // The tray exports the menu here, with the texts Qt draws.
    exportMenuTexts(menu);
}

// followHosts acts only on the first call. The direct check covers an XEmbed tray that followHosts
// has just found.
void TrayStatusItem::show() {
    m_isShowRequested = true;
    followHosts();
    hostMayHaveArrived();
}

// True only with a made, visible icon and a host still known. The icon is kept after its host
// goes, so this can turn false again.
bool TrayStatusItem::isVisibleInTray() const {
    return m_trayIcon && m_trayIcon->isVisible() && (m_hasStatusNotifierHost || m_hasXEmbedTray);
}

void TrayStatusItem::popUpMenu() {
    // Does nothing while the menu is already showing, so a repeated activation does not reopen it.
    if (!m_trayIcon || !m_menu || m_menu->isVisible())
        return;
    // When the panel does not tell where the icon is, the rectangle is invalid and the menu opens
    // at the pointer.
    const QRect icon = m_trayIcon->geometry();
    m_menu->popup(icon.isValid() ? icon.bottomLeft() : QCursor::pos());
}

void TrayStatusItem::followHosts() {
    if (m_isFollowingHosts)
        return;
    m_isFollowingHosts = true;
    if (isX11()) {
        // Qt's xcb platform announces a tray manager that appears or goes.
        connect(QGuiApplication::platformNativeInterface(), SIGNAL(systemTrayWindowChanged(QScreen*)), this,
                SLOT(systemTrayWindowChanged(QScreen*)));
        // Read now, because the signal reports only later changes.
        m_hasXEmbedTray = hasXEmbedTray();
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus, only an XEmbed tray can bring the icon.
    if (!bus.isConnected())
        return;
    auto* watcher =
        new QDBusServiceWatcher(watcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                // A new or lost watcher owner makes the old answer void. A new owner is asked
                // again, since hosts register with it.
                m_hasStatusNotifierHost = false;
                if (!newOwner.isEmpty())
                    queryStatusNotifierHost();
            });
    bus.connect(watcherService, watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"),
                this, SLOT(statusNotifierHostRegistered()));
    bus.connect(watcherService, watcherPath, watcherService, QStringLiteral("StatusNotifierHostUnregistered"),
                this, SLOT(statusNotifierHostUnregistered()));
    queryStatusNotifierHost();
}

void TrayStatusItem::queryStatusNotifierHost() {
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    // Deleting a pending query drops its answer, so only the latest query sets the flag; when the
    // pointer is null the delete does nothing.
    delete m_hostQuery.data();
    m_hostQuery = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), this);
    connect(m_hostQuery, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* query) {
        query->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *query;
        // An error, such as no watcher answering, counts as no host.
        m_hasStatusNotifierHost = !reply.isError() && reply.value().variant().toBool();
        hostMayHaveArrived();
    });
}

void TrayStatusItem::statusNotifierHostRegistered() {
    m_hasStatusNotifierHost = true;
    hostMayHaveArrived();
}

void TrayStatusItem::statusNotifierHostUnregistered() {
    // Another host may still be registered.
    queryStatusNotifierHost();
}

void TrayStatusItem::systemTrayWindowChanged(QScreen* screen) {
    (void)screen;
    // A change on any screen rechecks only the primary screen.
    m_hasXEmbedTray = hasXEmbedTray();
    hostMayHaveArrived();
}

void TrayStatusItem::hostMayHaveArrived() {
    // An icon once made is kept, so later calls return at once, and nothing is made before show().
    if (m_trayIcon || !m_isShowRequested)
        return;
    if (m_hasStatusNotifierHost || m_hasXEmbedTray) {
        makeTrayIcon();
        return;
    }
    // Said once, when the first answer from the bus found no host either.
    const bool isAnswerPending = m_hostQuery && !m_hostQuery->isFinished();
    // Waits for a pending answer, so the message is not printed while the bus may still report a
    // host.
    if (!isAnswerPending && !m_hasReportedNoHost) {
        m_hasReportedNoHost = true;
        platform::printLine(noTrayHostMessage());
    }
}

void TrayStatusItem::makeTrayIcon() {
    // Parented to this item, so it is destroyed with it.
    m_trayIcon = new QSystemTrayIcon(this);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only the primary activation opens the menu; other clicks are left to the panel and the
        // context menu set below.
        if (reason == QSystemTrayIcon::Trigger)
            popUpMenu();
    });
    m_trayIcon->setIcon(m_icon);
    m_trayIcon->setToolTip(m_toolTip);
    m_trayIcon->setContextMenu(m_menu);
    m_trayIcon->show();
    exportMenuTexts(m_menu);
}
