#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "VellumParser/vellumfeed.h"
#include "VellumParser/vellumsessiondelegate.h"
#include "VellumParser/vellumvalidators.h"

namespace platform {
class Reachability;
class SerialQueue;
} // namespace platform

class HttpTransfer;
class QNetworkCookieJar;
class QObject;

// Fetches one feed address over HTTP(S), recognises and parses what comes back and
// reports each outcome to its delegate (see VellumSessionDelegate for which call
// comes on which thread). Lives on the main thread: create it, call start() and read
// url() and feed() there. Always owned by a std::shared_ptr from create(); work in
// flight keeps the session alive until it ends, and the last owner may let go on any
// thread (the object is then deleted on the main thread).
class VellumSession : public std::enable_shared_from_this<VellumSession> {
  public:
    // Bodies above this size end the transfer as a connection error.
    static constexpr qsizetype maximumBodyBytes = 32 * 1024 * 1024;

    // `reachability` watches the network; none means the system's monitor, and a
    // system without a monitor counts as always reachable.
    [[nodiscard]] static std::shared_ptr<VellumSession>
    create(const QUrl& url, std::shared_ptr<platform::Reachability> reachability = nullptr);
    ~VellumSession();
    VellumSession(const VellumSession&) = delete;
    VellumSession& operator=(const VellumSession&) = delete;

    // "VellumParser/9.0.0 (Linux; <maker's address>)", shared by all sessions.
    [[nodiscard]] static const QString& defaultUserAgent();

    // The feed address; permanent redirects that end in a feed, and a single feed
    // found in a web page, replace it for all later fetches.
    [[nodiscard]] QUrl url() const;
    // The feed of the last successful parse (kind unknown before the first). Once it
    // holds a feed, later parses refill the same object, on the main thread, just
    // before sessionDidFinishParsing.
    [[nodiscard]] VellumFeedPtr feed() const { return m_feed; }

    [[nodiscard]] std::shared_ptr<VellumSessionDelegate> delegate() const;
    void setDelegate(std::weak_ptr<VellumSessionDelegate> delegate);

    // The monitor's last reading.
    [[nodiscard]] bool isReachable() const { return m_isReachable; }

    // The HTTP status of the last response this session received (after redirects),
    // 0 before the first, after a transfer that got none, and for a start() with data.
    // Read it when the delegate hears of the outcome, to say what the server answered.
    [[nodiscard]] int lastHttpStatus() const { return m_lastHttpStatus; }

    [[nodiscard]] QString customUserAgent() const { return m_customUserAgent; }
    // Used from the next connection on.
    void setCustomUserAgent(const QString& userAgent) { m_customUserAgent = userAgent; }

    // The validators of the response the session's feed was parsed from, sent with
    // every fetch of the feed's address. A 304 keeps the feed as it is; while the
    // session has none yet (a stored text the owner keeps), the 304 is reported as a
    // connection failure with VellumSessionError::notModifiedCode, so that the owner
    // parses its text as after any failed transfer.
    [[nodiscard]] const VellumValidators& validators() const { return m_validators; }
    // For the text the owner stored with them.
    void setValidators(const VellumValidators& validators) { m_validators = validators; }

    // Begins a refresh. Non-empty `data` is decoded and parsed as if it had been
    // fetched, without the network; otherwise the feed is fetched now, or once the
    // network is back.
    void start(const QByteArray& data = {});

    // Takes `feed`, what an earlier parse of the owner's stored text gave, as the last
    // parse, so that a 304 keeps it without the text being parsed again; refused (false)
    // once the session holds a feed of its own. The first fetch answered 304 then does
    // what a parse does after it: asks whether to search for the site's icon.
    bool adoptStoredFeed(const VellumFeedPtr& feed);

  private:
    struct FetchContext;
    struct TransferResult;

    VellumSession(const QUrl& url, std::shared_ptr<platform::Reachability> reachability);
    void setUp();

    [[nodiscard]] bool monitorReadsReachable() const;
    void reachabilityDidChange(bool reachable);
    // Opens a connection to `target` (the session's url unless given). A hop to a
    // feed found in a page may not hop again.
    void connect(const std::optional<QUrl>& target = std::nullopt, bool isDiscoveryHop = false);
    void startOrQueue(std::optional<QUrl> target = std::nullopt, bool isDiscoveryHop = false);
    void sendRequest(const QUrl& target);
    // Ends the running transfer, reported as cancelled.
    void cancelCurrentTransfer();
    void handleTransferFinished(const TransferResult& result);
    [[nodiscard]] bool followRedirect(const TransferResult& result);
    [[nodiscard]] bool askForSessionChallenge(const TransferResult& result);
    void failConnection(const VellumSessionError::Underlying& error);

    // `pageURL`: where the bytes came from, after redirects.
    // `movedURL`: where permanent redirects moved the feed; `validators`: the
    // response's, for a fetch of the feed's own address.
    void handleData(const QByteArray& data, const QUrl& pageURL, bool isDiscoveryHop, int httpStatus,
                    const QByteArray& contentType = {}, const std::optional<QUrl>& movedURL = {},
                    const std::optional<VellumValidators>& validators = {});
    void handleNotModified();
    // `text` is UTF-8.
    void parseText(std::shared_ptr<FetchContext> context, const QByteArray& text);
    void handleParsedFeed(std::shared_ptr<FetchContext> context, const VellumFeedPtr& parsed,
                          const QByteArray& text);
    void handleDiscoveredFeeds(const std::shared_ptr<FetchContext>& context,
                               const std::vector<VellumFeedPtr>& feeds);
    void adoptParsedFeed(const std::shared_ptr<FetchContext>& context, const VellumFeedPtr& parsed);
    // Any thread; the delegate decides whether the icon is due.
    void searchIconIfDue(const std::optional<QUrl>& site);

    // Hands `event` to the delegate on the main thread, after every event queued before.
    void queueToDelegate(std::function<void(VellumSessionDelegate&, VellumSession&)> event);
    // Asks on the calling thread; `fallback` without a delegate.
    bool ask(bool fallback, const std::function<bool(VellumSessionDelegate&, VellumSession&)>& question);

    QUrl m_url;
    VellumFeedPtr m_feed;
    // Set from adoptStoredFeed until the first 304 or parse.
    bool m_isStoredFeedUnconfirmed = false;
    mutable std::mutex m_delegateMutex;
    std::weak_ptr<VellumSessionDelegate> m_delegate;
    QString m_customUserAgent;
    bool m_isReachable = false;
    int m_lastHttpStatus = 0;
    bool m_isQueued = false;
    bool m_didConnect = false;
    std::optional<QUrl> m_queuedTarget;
    bool m_queuedIsDiscoveryHop = false;
    std::shared_ptr<platform::Reachability> m_reachability;
    std::unique_ptr<platform::SerialQueue> m_queue;

    // The Qt side: receives the monitor's signal and owns the transfers, so both end
    // with the session. A member rather than a base, so the session's connect() hides
    // nothing of QObject's.
    std::unique_ptr<QObject> m_qt;

    // The current connection. Cookies live as long as one connection, as in a
    // private browsing window.
    QPointer<HttpTransfer> m_transfer;
    std::unique_ptr<QNetworkCookieJar> m_cookies;
    quint64 m_connection = 0;
    QUrl m_currentTarget;
    int m_currentNumberOfRedirections = 0;
    bool m_isDiscoveryHop = false;
    bool m_targetIsSessionURL = true;
    // Where permanent redirects of this connection moved the feed, adopted when the
    // chain ends in one.
    std::optional<QUrl> m_movedURL;
    // Whether this connection asked for the feed's address with its validators.
    bool m_isConditional = false;
    bool m_targetsFeedAddress = true;
    VellumValidators m_validators;
    bool m_wasChallengeAsked = false;
    std::optional<VellumCredential> m_credential;
};
