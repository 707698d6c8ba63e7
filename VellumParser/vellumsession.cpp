/*
 * Fetches one feed address through HttpTransfer and decides what each response means before any
 * body reaches handleData: transport errors, redirects, 401 challenges, 304 answers and error
 * statuses each end or continue the connection. create() builds the session with a deleter that
 * runs on the main thread, and setUp() shares one reachability monitor among sessions. start()
 * parses given bytes directly, or connects now, or queues until reachabilityDidChange reports the
 * network back. Each connect() bumps m_connection and resets the per-connection state before
 * sendRequest. Outcomes reach the delegate on the main thread through queueToDelegate.
 */
#include "VellumParser/vellumsession.h"

#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QObject>

#include "buildconfig.h"
#include "platform/logging.h"
#include "platform/mainqueue.h"
#include "platform/serialqueue.h"
#include "platform/systemreachability.h"
#include "VellumParser/fetchablescheme.h"
#include "VellumParser/httptransfer.h"
#include "VellumParser/vellumicondiscovery.h"

// Adds nothing to HttpTransfer::Result; it lets the header name the result as a private nested
// type without including the transfer's header.
struct VellumSession::TransferResult : HttpTransfer::Result {};

namespace {

// Keeps the header's public limit equal to the transfer's, so changing only one of them fails to
// compile.
static_assert(VellumSession::maximumBodyBytes == HttpTransfer::maximumBodyBytes);

// Only these statuses may move the session's address; 302, 303 and 307 are followed for this fetch
// alone.
bool isPermanentRedirectStatus(int status) {
    return status == 301 || status == 308;
}

// Qt answers the strongest scheme it knows, so a challenge that offers NTLM or
// Negotiate is a session-level one even when Basic is offered beside it.
bool offersSessionLevelChallenge(const HttpTransfer::Result& result) {
    // A header may hold several challenges, split here by line and by comma; the first word of
    // each part is taken as the scheme. For "Basic realm=\"x\", NTLM" the parts give "basic" and
    // "ntlm", so the result is true.
    for (const auto& [name, value] : result.headers) {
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

// Also the answer for a 401 after a credential was sent, and the description reused for
// replacedCode.
VellumSessionError::Underlying cancelledError() {
    return {QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled")};
}

} // namespace

std::shared_ptr<VellumSession> VellumSession::create(const QUrl& url,
                                                     std::shared_ptr<platform::Reachability> reachability) {
    // The session's Qt objects belong to the main thread; a worker task holding the
    // last reference hands the deletion back there.
    std::shared_ptr<VellumSession> session(new VellumSession(url, std::move(reachability)),
                                           [](VellumSession* s) {
                                               // The deleter decides per deletion, so the last
                                               // owner may drop the session on any thread.
                                               if (platform::isMainThread())
                                                   delete s;
                                               else
                                                   platform::dispatchToMain([s] { delete s; });
                                           });
    // Runs once the object exists, so the monitor's signal connects to a constructed session.
    session->setUp();
    return session;
}

VellumSession::VellumSession(const QUrl& url, std::shared_ptr<platform::Reachability> reachability)
    : m_url(url), m_feed(std::make_shared<VellumFeed>(VellumFeedKind::unknown)),
      m_customUserAgent(defaultUserAgent()), m_reachability(std::move(reachability)),
      m_queue(std::make_unique<platform::SerialQueue>(url.toString())), m_qt(std::make_unique<QObject>()) {}

void VellumSession::setUp() {
    // One monitor for every session: a library of thousands made one each.
    static std::weak_ptr<platform::Reachability> shared;
    // A caller's monitor wins; otherwise the one a live session still holds; otherwise a new
    // system monitor becomes the shared one. Once every session lets go, the weak pointer expires
    // and the next session makes another.
    if (!m_reachability)
        m_reachability = shared.lock();
    if (!m_reachability) {
        m_reachability = std::make_shared<platform::SystemReachability>();
        shared = m_reachability;
    }
    // Cached so isReachable() has a reading before the first signal.
    m_isReachable = m_reachability->isReachable();
    // Connected with m_qt as context, so resetting m_qt in the destructor ends the connection
    // before `this` goes.
    QObject::connect(m_reachability.get(), &platform::Reachability::reachabilityChanged, m_qt.get(),
                     [this](bool reachable) { reachabilityDidChange(reachable); });
}

VellumSession::~VellumSession() {
    setDelegate({});
    // Takes the running transfer and the monitor's connection with it, before the
    // members they reach go.
    m_qt.reset();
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

// Given data is parsed as a 200 from m_url, yet m_lastHttpStatus stays 0, since no server
// answered.
void VellumSession::start(const QByteArray& data) {
    if (!data.isEmpty()) {
        m_lastHttpStatus = 0;
        handleData(data, m_url, false, 200);
        return;
    }
    startOrQueue();
}

bool VellumSession::monitorReadsReachable() const {
    return m_reachability->isReachable();
}

void VellumSession::startOrQueue(std::optional<QUrl> target, bool isDiscoveryHop) {
    // Asks the monitor directly rather than using the cached m_isReachable.
    if (monitorReadsReachable()) {
        connect(target, isDiscoveryHop);
        m_didConnect = true;
        return;
    }
    // A second queued start replaces the first: only the latest target and hop flag are kept.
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
    // The monitor is read again, so the fetch may queue once more if it still reads unreachable.
    startOrQueue(std::exchange(m_queuedTarget, std::nullopt), m_queuedIsDiscoveryHop);
}

void VellumSession::connect(const std::optional<QUrl>& target, bool isDiscoveryHop) {
    // The running transfer is reported as replaced before this connection's state is reset.
    if (m_transfer)
        cancelCurrentTransfer();
    // A new number lets askForSessionChallenge see that its delegate started another fetch.
    ++m_connection;
    m_cookies = std::make_unique<QNetworkCookieJar>();
    m_currentNumberOfRedirections = 0;
    m_isDiscoveryHop = isDiscoveryHop;
    m_targetIsSessionURL = !target.has_value();
    m_wasChallengeAsked = false;
    m_credential.reset();
    m_lastHttpStatus = 0;
    m_movedURL.reset();
    m_targetsFeedAddress = !target.has_value();
    // Conditional only for the feed's own address with stored validators; a discovery hop with a
    // target sends neither header.
    m_isConditional = m_targetsFeedAddress && !m_validators.isEmpty();
    sendRequest(target.value_or(m_url));
}

void VellumSession::sendRequest(const QUrl& target) {
    // Set on every hop, so a relative Location resolves against the address that answered.
    m_currentTarget = target;
    // Refused before any transfer, so a redirect to file: never reaches Qt.
    if (!isFetchableScheme(target)) {
        m_lastHttpStatus = 0;
        failConnection({QNetworkReply::ProtocolUnknownError,
                        QStringLiteral("Protocol \"%1\" is unknown").arg(target.scheme())});
        return;
    }
    HttpTransfer::Options options;
    options.userAgent = m_customUserAgent.toUtf8();
    options.cookies = m_cookies.get();
    options.credential = m_credential;
    if (m_isConditional) {
        if (!m_validators.entityTag.isEmpty())
            options.headers.append({"If-None-Match", m_validators.entityTag});
        if (!m_validators.lastModified.isEmpty())
            options.headers.append({"If-Modified-Since", m_validators.lastModified});
    }
    // Parented to m_qt, so the transfer dies when m_qt is reset; the callback's raw `this` relies
    // on that order.
    m_transfer = new HttpTransfer(
        target, std::move(options),
        [this](HttpTransfer::Result result) {
            TransferResult finished;
            static_cast<HttpTransfer::Result&>(finished) = std::move(result);
            handleTransferFinished(finished);
        },
        m_qt.get());
}

void VellumSession::cancelCurrentTransfer() {
    // The member is cleared before the abort, so m_transfer never refers to the aborted transfer.
    HttpTransfer* transfer = std::exchange(m_transfer, nullptr);
    transfer->abort();
    transfer->deleteLater();
    // Replaced by a newer fetch, which reports for both.
    failConnection({VellumSessionError::replacedCode, cancelledError().description});
}

void VellumSession::handleTransferFinished(const TransferResult& result) {
    if (m_transfer)
        std::exchange(m_transfer, nullptr)->deleteLater();
    // Transport failures leave the status at 0.
    m_lastHttpStatus = result.error ? 0 : result.status;
    if (result.error) {
        failConnection(*result.error);
        return;
    }
    // The order of checks decides the outcome: a redirect not followed (limit, no Location,
    // invalid address) falls through, and as a 3xx its body goes on to handleData.
    if (HttpTransfer::isRedirectStatus(result.status) && followRedirect(result))
        return;
    // A credential was already sent on this connection: a second 401 ends it rather than asking
    // again.
    if (result.status == 401 && m_credential) {
        failConnection(cancelledError());
        return;
    }
    // A Basic-only challenge, or a declined one, falls through to the error-status failure.
    if (result.status == 401 && askForSessionChallenge(result))
        return;
    if (result.status == 304 && m_isConditional) {
        handleNotModified();
        return;
    }
    // An error page may carry a feed (a stale copy, a login form's feed): it is no
    // refresh, whatever it says.
    if (result.status >= 400) {
        failConnection({VellumSessionError::errorStatusCode,
                        QStringLiteral("The server answered with HTTP status %1").arg(result.status)});
        return;
    }
    std::optional<VellumValidators> validators;
    // Only a fetch of the feed's own address supplies validators; a discovery hop never replaces
    // them.
    if (m_targetsFeedAddress)
        validators = VellumValidators{result.header("ETag"), result.header("Last-Modified")};
    handleData(result.body, m_currentTarget, m_isDiscoveryHop, result.status, result.header("Content-Type"),
               m_movedURL, validators);
}

bool VellumSession::adoptStoredFeed(const VellumFeedPtr& feed) {
    // Refused for a null feed, once the session holds a kind of its own, or for a feed of an
    // unparsed kind.
    if (!feed || m_feed->kind() != VellumFeedKind::unknown || !isParsedFeedKind(feed->kind()))
        return false;
    m_feed = feed;
    m_isStoredFeedUnconfirmed = true;
    return true;
}

void VellumSession::handleNotModified() {
    // A 304 ends the chain in a valid answer, so a permanent move is adopted here too.
    if (m_movedURL)
        m_url = *m_movedURL;
    // The feed parsed from the validated response stands, and nothing changed.
    if (isParsedFeedKind(m_feed->kind())) {
        // The exchange limits the icon search to the first 304 after adoptStoredFeed.
        if (std::exchange(m_isStoredFeedUnconfirmed, false))
            searchIconIfDue(VellumIconDiscovery::siteAddress(m_feed->url().value_or(m_url)));
        return;
    }
    queueToDelegate([](VellumSessionDelegate& delegate, VellumSession& session) {
        delegate.sessionDidFail(session,
                                VellumSessionError::connection(VellumSessionError::Underlying{
                                    VellumSessionError::notModifiedCode,
                                    QStringLiteral("The feed has not changed since it was stored")}));
    });
}

bool VellumSession::followRedirect(const TransferResult& result) {
    // Counted before the check: the first three redirects are followed and the fourth returns
    // false (count 4). connect() resets the count; a credential retry through sendRequest keeps
    // it.
    ++m_currentNumberOfRedirections;
    const QByteArray location = result.header("Location");
    if (m_currentNumberOfRedirections >= 4 || location.isEmpty())
        return false;
    // Relative locations resolve against the current hop, not the session's address.
    const QUrl next = m_currentTarget.resolved(QUrl::fromEncoded(location));
    if (!next.isValid())
        return false;
    // A temporary redirect serves this fetch only; a permanent one after it moves
    // the temporary address, not ours. Only a web address may become ours: the
    // next request refuses any other, and the subscription must keep its own.
    // The move is adopted once the chain ends in a feed: a chain ending in an error
    // would otherwise take the subscription to an address that never worked.
    if (m_targetIsSessionURL && isPermanentRedirectStatus(result.status) && isFetchableScheme(next) &&
        !next.host().isEmpty())
        m_movedURL = next;
    else
        m_targetIsSessionURL = false;
    sendRequest(next);
    return true;
}

bool VellumSession::askForSessionChallenge(const TransferResult& result) {
    // Asked at most once per connection, and only for NTLM or Negotiate.
    if (m_wasChallengeAsked || !offersSessionLevelChallenge(result))
        return false;
    m_wasChallengeAsked = true;
    platform::logging::debugLine(platform::logging::network(), "Task Authentication Required");
    const auto delegate = this->delegate();
    if (!delegate)
        return false;
    // The delegate may start another fetch while it answers.
    const quint64 asked = m_connection;
    const bool shouldCancel = delegate->sessionShouldCancelAuthentication(*this);
    // A newer connection took over during the question; true drops this stale result without
    // reporting.
    if (asked != m_connection)
        return true;
    if (shouldCancel) {
        failConnection(cancelledError());
        return true;
    }
    auto credential = delegate->sessionCredential(*this);
    if (asked != m_connection)
        return true;
    // Without a credential the 401 falls through and is reported as an error status.
    if (!credential)
        return false;
    m_credential = std::move(credential);
    // Retries the same hop; the stored credential makes a further 401 end as cancelled.
    sendRequest(m_currentTarget);
    return true;
}

void VellumSession::failConnection(const VellumSessionError::Underlying& error) {
    platform::logging::debugLine(platform::logging::network(),
                                 QStringLiteral("URLSession failed with error: ") + error.description);
    queueToDelegate([error](VellumSessionDelegate& delegate, VellumSession& session) {
        delegate.sessionDidFail(session, VellumSessionError::connection(error));
    });
}

void VellumSession::queueToDelegate(std::function<void(VellumSessionDelegate&, VellumSession&)> event) {
    // Fails during destruction, and the event is then dropped.
    auto self = weak_from_this().lock();
    if (!self)
        return;
    // The lambda holds the session alive until it runs; the delegate is looked up only then, so
    // one cleared meanwhile gets nothing.
    platform::dispatchToMain([self = std::move(self), event = std::move(event)] {
        if (auto delegate = self->delegate())
            event(*delegate, *self);
    });
}

bool VellumSession::ask(bool fallback,
                        const std::function<bool(VellumSessionDelegate&, VellumSession&)>& question) {
    const auto delegate = this->delegate();
    // Runs the question synchronously on the calling thread.
    return delegate ? question(*delegate, *this) : fallback;
}
