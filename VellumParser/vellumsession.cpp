#include "VellumParser/vellumsession.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "buildconfig.h"
#include "platform/mainqueue.h"
#include "platform/serialqueue.h"

std::shared_ptr<VellumSession> VellumSession::create(const QUrl& url,
                                                     std::shared_ptr<platform::Reachability> reachability) {
    // The QObject and its network manager belong to the main thread; a worker task
    // holding the last reference hands the deletion back there.
    std::shared_ptr<VellumSession> session(new VellumSession(url, std::move(reachability)),
                                           [](VellumSession* s) {
                                               if (platform::isMainThread())
                                                   delete s;
                                               else
                                                   platform::dispatchToMain([s] { delete s; });
                                           });
    session->setUp();
    return session;
}

VellumSession::VellumSession(const QUrl& url, std::shared_ptr<platform::Reachability> reachability)
    : m_url(url), m_feed(std::make_shared<VellumFeed>(VellumFeedKind::unknown)),
      m_customUserAgent(defaultUserAgent()), m_reachability(std::move(reachability)) {}

VellumSession::~VellumSession() = default;

void VellumSession::setUp() {
    m_isReachable = true;
}

const QString& VellumSession::defaultUserAgent() {
    static const QString userAgent =
        QStringLiteral("VellumParser/9.0.0 (macOS/iOS; %1)").arg(QString::fromUtf8(buildconfig::makerUrl));
    return userAgent;
}

QUrl VellumSession::url() const {
    return m_url;
}

VellumFeedPtr VellumSession::feed() const {
    return m_feed;
}

std::shared_ptr<VellumSessionDelegate> VellumSession::delegate() const {
    std::lock_guard lock(m_delegateMutex);
    return m_delegate.lock();
}

void VellumSession::setDelegate(std::weak_ptr<VellumSessionDelegate> delegate) {
    std::lock_guard lock(m_delegateMutex);
    m_delegate = std::move(delegate);
}

void VellumSession::start(const QByteArray& data) {
    Q_UNUSED(data);
}
