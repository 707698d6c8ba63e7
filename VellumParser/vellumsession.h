#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <mutex>

#include "VellumParser/vellumfeed.h"
#include "VellumParser/vellumsessiondelegate.h"

namespace platform {
class Reachability;
class SerialQueue;
} // namespace platform

class QNetworkAccessManager;
class QNetworkReply;

// Fetches one feed address over HTTP(S), recognises and parses what comes back and
// reports each outcome to its delegate (see VellumSessionDelegate for which call
// comes on which thread). Lives on the main thread: create it, call start() and read
// url() and feed() there. Always owned by a std::shared_ptr from create(); work in
// flight keeps the session alive until it ends, and the last owner may let go on any
// thread (the object is then deleted on the main thread).
class VellumSession : public QObject, public std::enable_shared_from_this<VellumSession> {
    Q_OBJECT

  public:
    // `reachability` watches the network; none means the system's monitor, and a
    // system without a monitor counts as always reachable.
    [[nodiscard]] static std::shared_ptr<VellumSession>
    create(const QUrl& url, std::shared_ptr<platform::Reachability> reachability = nullptr);
    ~VellumSession() override;

    // "VellumParser/9.0.0 (macOS/iOS; <maker's address>)", shared by all sessions.
    [[nodiscard]] static const QString& defaultUserAgent();

    // The feed address; permanent redirects and a single feed found in a web page
    // replace it for all later fetches.
    [[nodiscard]] QUrl url() const;
    // The feed of the last successful parse (kind unknown before the first). The same
    // object is refilled by later parses unless it holds a page or nothing yet.
    [[nodiscard]] VellumFeedPtr feed() const;

    [[nodiscard]] std::shared_ptr<VellumSessionDelegate> delegate() const;
    void setDelegate(std::weak_ptr<VellumSessionDelegate> delegate);

    // The monitor's last reading.
    [[nodiscard]] bool isReachable() const { return m_isReachable; }

    [[nodiscard]] QString customUserAgent() const { return m_customUserAgent; }
    // Used from the next connection on.
    void setCustomUserAgent(const QString& userAgent) { m_customUserAgent = userAgent; }

    // Begins a refresh. Non-empty `data` is decoded and parsed as if it had been
    // fetched, without the network; otherwise the feed is fetched now, or once the
    // network is back.
    void start(const QByteArray& data = {});

  private:
    struct Transfer;
    struct FetchContext;

    VellumSession(const QUrl& url, std::shared_ptr<platform::Reachability> reachability);
    void setUp();

    [[nodiscard]] bool monitorReadsReachable() const;
    void connect();
    void sendRequest(const QUrl& target);
    void handleReplyFinished(QNetworkReply* reply);
    void failConnection(const VellumSessionError::Underlying& error);
    void reachabilityDidChange(bool reachable);

    void handleData(const QByteArray& data);
    void parseText(const std::shared_ptr<FetchContext>& context, const QString& text);
    void handleDiscoveredFeeds(const std::shared_ptr<FetchContext>& context,
                               const std::vector<VellumFeedPtr>& feeds);
    void fetchIcon(const std::shared_ptr<FetchContext>& context);
    void adoptParsedFeed(const VellumFeedPtr& parsed);

    // Runs `event` with the delegate on the main thread, in the order queued.
    void queueToDelegate(std::function<void(VellumSessionDelegate&, VellumSession&)> event);

    QUrl m_url;
    VellumFeedPtr m_feed;
    mutable std::mutex m_delegateMutex;
    std::weak_ptr<VellumSessionDelegate> m_delegate;
    QString m_customUserAgent;
    bool m_isReachable = false;
    bool m_isQueued = false;
    bool m_didConnect = false;
    int m_currentNumberOfRedirections = 0;
    QByteArray m_collectedData;
    std::shared_ptr<platform::Reachability> m_reachability;
    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_currentReply = nullptr;
    std::unique_ptr<platform::SerialQueue> m_queue;
};
