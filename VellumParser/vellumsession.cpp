#include "VellumParser/vellumsession.h"
#include "VellumParser/fetchablescheme.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "buildconfig.h"
#include "platform/console.h"
#include "platform/mainqueue.h"
#include "platform/systemreachability.h"
#include "platform/serialqueue.h"

namespace {

constexpr int transferTimeoutMs = 60 * 1000;

bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isPermanentRedirectStatus(int status) {
    return status == 301 || status == 308;
}

// Errors Qt derives from an HTTP status: the response itself arrived, so its body
// counts like any other.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// Qt answers the strongest scheme it knows, so a challenge that offers NTLM or
// Negotiate is a session-level one even when Basic is offered beside it.
bool offersSessionLevelChallenge(const QNetworkReply* reply) {
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        if (name.compare("WWW-Authenticate", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray& line : value.split('\n')) {
            for (const QByteArray& part : line.split(',')) {
                const QByteArray scheme = part.trimmed().split(' ').value(0).toLower();
                if (scheme == "ntlm" || scheme == "negotiate")
                    return true;
            }
        }
    }
    return false;
}

VellumSessionError::Underlying cancelledError() {
    return {QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled")};
}

} // namespace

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
      m_customUserAgent(defaultUserAgent()), m_reachability(std::move(reachability)),
      m_queue(std::make_unique<platform::SerialQueue>(url.toString())) {}

void VellumSession::setUp() {
    if (!m_reachability)
        m_reachability = std::make_shared<platform::SystemReachability>();
    m_isReachable = m_reachability->isReachable();
    QObject::connect(m_reachability.get(), &platform::Reachability::reachabilityChanged, this,
                     [this](bool reachable) { reachabilityDidChange(reachable); });
}

VellumSession::~VellumSession() {
    QObject::disconnect(m_reachability.get(), nullptr, this, nullptr);
    setDelegate({});
    if (m_currentReply) {
        QObject::disconnect(m_currentReply, nullptr, this, nullptr);
        m_currentReply->abort();
    }
}

const QString& VellumSession::defaultUserAgent() {
    static const QString userAgent =
        QStringLiteral("VellumParser/9.0.0 (Linux; %1)").arg(QString::fromUtf8(buildconfig::makerUrl));
    return userAgent;
}

QUrl VellumSession::url() const {
    return m_url;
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
    if (!data.isEmpty()) {
        handleData(data, m_url, false, 200);
        return;
    }
    startOrQueue();
}

bool VellumSession::monitorReadsReachable() const {
    return m_reachability->isReachable();
}

void VellumSession::startOrQueue(std::optional<QUrl> target, bool isDiscoveryHop) {
    if (monitorReadsReachable()) {
        connect(std::move(target), isDiscoveryHop);
        m_didConnect = true;
        return;
    }
    m_isQueued = true;
    m_queuedTarget = std::move(target);
    m_queuedIsDiscoveryHop = isDiscoveryHop;
}

void VellumSession::reachabilityDidChange(bool reachable) {
    if (!reachable) {
        m_isReachable = false;
        return;
    }
    m_isReachable = true;
    // Only a fetch that waits goes out: a session nobody started stays quiet.
    if (!m_isQueued)
        return;
    m_isQueued = false;
    startOrQueue(std::exchange(m_queuedTarget, std::nullopt), m_queuedIsDiscoveryHop);
}

void VellumSession::connect(std::optional<QUrl> target, bool isDiscoveryHop) {
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        QObject::connect(m_network, &QNetworkAccessManager::authenticationRequired, this,
                         [this](QNetworkReply* reply, QAuthenticator* authenticator) {
                             handleAuthentication(reply, authenticator);
                         });
    }
    if (m_currentReply)
        abortCurrentReply(AbortReason::replaced);
    // Cookies live only as long as one connection, like an ephemeral session's.
    m_network->setCookieJar(new QNetworkCookieJar(m_network));
    m_currentNumberOfRedirections = 0;
    m_collectedData.clear();
    m_isDiscoveryHop = isDiscoveryHop;
    m_targetIsSessionURL = !target.has_value();
    m_wasChallengeAsked = false;
    m_credential.reset();
    m_credentialOffers = 0;
    sendRequest(target.value_or(m_url));
}

void VellumSession::sendRequest(const QUrl& target) {
    m_currentTarget = target;
    m_collectedData.clear();
    // Qt would read file:, qrc: and data: addresses from this machine.
    if (!isFetchableScheme(target)) {
        failConnection({QNetworkReply::ProtocolUnknownError,
                        QStringLiteral("Protocol \"%1\" is unknown").arg(target.scheme())});
        return;
    }
    QNetworkRequest request(target);
    request.setRawHeader("User-Agent", m_customUserAgent.toUtf8());
    request.setTransferTimeout(transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply* reply = m_network->get(request);
    m_currentReply = reply;
    QObject::connect(reply, &QNetworkReply::readyRead, this, [this, reply] { receiveData(reply); });
    QObject::connect(reply, &QNetworkReply::finished, this, [this, reply] { handleReplyFinished(reply); });
}

void VellumSession::abortCurrentReply(AbortReason reason) {
    QNetworkReply* reply = m_currentReply;
    m_currentReply = nullptr;
    QObject::disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
    switch (reason) {
    case AbortReason::bodyTooLarge:
        failConnection({VellumSessionError::bodyTooLargeCode,
                        QStringLiteral("The response is larger than %1 bytes").arg(maximumBodyBytes)});
        break;
    case AbortReason::replaced:
        failConnection({VellumSessionError::replacedCode, cancelledError().description});
        break;
    case AbortReason::challengeCancelled:
        failConnection(cancelledError());
        break;
    }
}

void VellumSession::receiveData(QNetworkReply* reply) {
    if (reply != m_currentReply)
        return;
    m_collectedData += reply->readAll();
    if (m_collectedData.size() > maximumBodyBytes) {
        m_collectedData.clear();
        abortCurrentReply(AbortReason::bodyTooLarge);
    }
}

void VellumSession::handleAuthentication(QNetworkReply* reply, QAuthenticator* authenticator) {
    // Basic and Digest are never answered: the refusal's body goes on like any other.
    // A credential from the delegate is offered once; a second challenge means it
    // failed, and the transfer is then cancelled when it completes.
    if (reply != m_currentReply || !m_credential)
        return;
    ++m_credentialOffers;
    if (m_credentialOffers == 1) {
        authenticator->setUser(m_credential->user);
        authenticator->setPassword(m_credential->password);
    }
}

void VellumSession::handleReplyFinished(QNetworkReply* reply) {
    if (reply != m_currentReply)
        return;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError && !(status > 0 && isHttpStatusError(error))) {
        m_currentReply = nullptr;
        failConnection({error, reply->errorString()});
        return;
    }
    m_collectedData += reply->readAll();
    if (m_collectedData.size() > maximumBodyBytes) {
        m_collectedData.clear();
        abortCurrentReply(AbortReason::bodyTooLarge);
        return;
    }
    if (isRedirectStatus(status) && followRedirect(reply, status))
        return;
    if (status == 401 && m_credential) {
        m_currentReply = nullptr;
        failConnection(cancelledError());
        return;
    }
    if (status == 401 && askForSessionChallenge(reply))
        return;
    m_currentReply = nullptr;
    handleData(std::exchange(m_collectedData, {}), m_currentTarget, m_isDiscoveryHop, status,
               reply->rawHeader("Content-Type"));
}

bool VellumSession::followRedirect(QNetworkReply* reply, int status) {
    ++m_currentNumberOfRedirections;
    const QByteArray location = reply->rawHeader("Location");
    if (m_currentNumberOfRedirections >= 4 || location.isEmpty())
        return false;
    const QUrl next = m_currentTarget.resolved(QUrl::fromEncoded(location));
    if (!next.isValid())
        return false;
    // A temporary redirect serves this fetch only; a permanent one after it moves
    // the temporary address, not ours.
    if (m_targetIsSessionURL && isPermanentRedirectStatus(status))
        m_url = next;
    else
        m_targetIsSessionURL = false;
    sendRequest(next);
    return true;
}

bool VellumSession::askForSessionChallenge(QNetworkReply* reply) {
    if (m_wasChallengeAsked || !offersSessionLevelChallenge(reply))
        return false;
    m_wasChallengeAsked = true;
    platform::printLine("Task Authentication Required");
    const auto delegate = this->delegate();
    if (!delegate)
        return false;
    // The delegate may start another fetch while it answers.
    QPointer<QNetworkReply> asked = reply;
    const bool shouldCancel = delegate->sessionShouldCancelAuthentication(*this);
    if (asked != m_currentReply)
        return true;
    if (shouldCancel) {
        m_currentReply = nullptr;
        failConnection(cancelledError());
        return true;
    }
    auto credential = delegate->sessionCredential(*this);
    if (asked != m_currentReply)
        return true;
    if (!credential)
        return false;
    m_credential = std::move(credential);
    sendRequest(m_currentTarget);
    return true;
}

void VellumSession::failConnection(const VellumSessionError::Underlying& error) {
    platform::printLine(QStringLiteral("URLSession failed with error: ") + error.description);
    queueToDelegate([error](VellumSessionDelegate& delegate, VellumSession& session) {
        delegate.sessionDidFail(session, VellumSessionError::connection(error));
    });
}

void VellumSession::queueToDelegate(std::function<void(VellumSessionDelegate&, VellumSession&)> event) {
    auto self = weak_from_this().lock();
    if (!self)
        return;
    platform::dispatchToMain([self = std::move(self), event = std::move(event)] {
        if (auto delegate = self->delegate())
            event(*delegate, *self);
    });
}

bool VellumSession::ask(bool fallback,
                        const std::function<bool(VellumSessionDelegate&, VellumSession&)>& question) {
    const auto delegate = this->delegate();
    return delegate ? question(*delegate, *this) : fallback;
}
