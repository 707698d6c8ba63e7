#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "VellumParser/vellumsessiondelegate.h"
#include "model/articlestatestore.h"
#include "model/feed.h"
#include "model/feeditemdelegate.h"
#include "model/feedsession.h"
#include "model/refreshtimer.h"
#include "model/storedfeedtext.h"

namespace platform {
class KeyedUnarchiver;
}
namespace feedarchive {
struct ItemFields;
}

// One subscription: owns its fetch session (and is its only delegate), refreshes on
// its own repeating timer, turns every parse into articles with remembered read
// states, keeps the text of the last good parse for offline re-parsing (held until the
// library writes it, then read back from its file when needed), and reports
// to its FeedItemDelegate. Always owned by a std::shared_ptr (create()). Lives on
// the main thread; only the icon fields are also read from the fetch's queue.
class FeedItem : public Feed, public VellumSessionDelegate {
  public:
    // Nothing is fetched and no timer runs until startUpdating() or
    // FeedsManager::scheduleUpdates(). `sessionFactory` defaults to real sessions.
    [[nodiscard]] static std::shared_ptr<FeedItem> create(const QString& name, const QUrl& url,
                                                          qint64 updateRate, const QString& username,
                                                          const QString& password,
                                                          FeedSessionFactory sessionFactory = {});
    ~FeedItem() override;

    // The name shown everywhere: knownName(), or while that is empty the host of the
    // feed address, so a subscription that never loaded is never a blank row.
    [[nodiscard]] QString name() const override;
    // The stored name, or the feed's title while that is empty; what the library
    // file, an export and the edit sheet keep, so the host never sticks as a name.
    [[nodiscard]] QString knownName() const;

    [[nodiscard]] std::shared_ptr<FeedItemDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<FeedItemDelegate> delegate) { m_delegate = std::move(delegate); }
    // The library the subscription is in hears of each parse and icon before the
    // delegate does. Set by FeedsManager while the subscription is in its library.
    void setLibrary(std::weak_ptr<FeedItemDelegate> library) { m_library = std::move(library); }
    [[nodiscard]] const QUuid& uuid() const { return m_uuid; }
    void setUuid(const QUuid& uuid) { m_uuid = uuid; }
    [[nodiscard]] qint64 updateRate() const { return m_updateRate; }
    void setUpdateRate(qint64 minutes) { m_updateRate = minutes; }
    [[nodiscard]] const QString& username() const { return m_username; }
    void setUsername(const QString& username) { m_username = username; }
    // Held in memory only: never archived, written or sent.
    [[nodiscard]] const QString& password() const { return m_password; }
    void setPassword(const QString& password) { m_password = password; }

    // The icon fields may be read on the fetch's queue at any time; these take a lock.
    [[nodiscard]] std::optional<QByteArray> feedImageData() const;
    void setFeedImageData(std::optional<QByteArray> data);
    [[nodiscard]] std::optional<QDateTime> feedImageDataLastDiscoveryDate() const;
    void setFeedImageDataLastDiscoveryDate(std::optional<QDateTime> date);

    [[nodiscard]] const std::vector<FeedItemArticlePtr>& articles() const { return m_store.articles(); }
    void setArticles(std::vector<FeedItemArticlePtr> articles) { m_store.setArticles(std::move(articles)); }
    // The text of the last good parse, held or in the "Data" file.
    [[nodiscard]] const StoredFeedText& storedText() const { return m_text; }
    // A new text, held until the library writes it.
    void setStoredText(const QByteArray& text) {
        m_text.set(text);
        ++m_storedRevision;
    }
    // The library found the text in `file` at load.
    void setStoredTextFile(StoredFeedText::File file) {
        m_text.setFile(std::move(file));
        ++m_storedRevision;
    }
    // The library wrote the text of `revision` (StoredFeedText::revision()) to `file`;
    // what the files hold is unchanged.
    void noteStoredTextWritten(quint64 revision, StoredFeedText::File file) {
        m_text.noteInFile(revision, std::move(file));
    }
    // The library removed the "Data" file.
    void forgetStoredTextFile() { m_text.forgetFile(); }
    // The library found what a parse of the stored text gave in an earlier run: the
    // articles come from it now, as after that parse, and a 304 keeps them. Ignored once
    // the subscription has parsed a feed of its own.
    void adoptStoredFeed(const VellumFeedPtr& feed);
    // The validators of the response the stored text was parsed from, asked for with the next
    // fetch so that an unchanged feed costs no transfer.
    [[nodiscard]] VellumValidators validators() const { return m_vellumSession->validators(); }
    void setValidators(const VellumValidators& validators) {
        m_vellumSession->setValidators(validators);
        ++m_storedRevision;
    }
    [[nodiscard]] const ArticleStateStore::StateCache& articleStateCache() const {
        return m_store.articleStateCache();
    }
    void setArticleStateCache(ArticleStateStore::StateCache cache) {
        m_store.setArticleStateCache(std::move(cache));
    }
    // Grows with every change of what the subscription's own files hold (feed text,
    // read states, icon): equal revisions mean nothing there needs writing.
    [[nodiscard]] quint64 storedRevision() const { return m_storedRevision + m_store.cacheRevision(); }

    [[nodiscard]] FeedSession& vellumSession() const { return *m_vellumSession; }
    // None while the subscription is not updating.
    [[nodiscard]] const RefreshTimer* vellumSessionTimer() const { return m_vellumSessionTimer.get(); }
    void invalidateTimer() {
        m_vellumSessionTimer.reset();
        m_isFetchWaiting = false;
    }

    // While the library reads this subscription's stored files, a fetch asked for waits
    // until they are in: its outcome (a 304 above all) needs the stored text, read states
    // and validators.
    [[nodiscard]] bool areStoredFilesPending() const { return m_areStoredFilesPending; }
    void setStoredFilesPending(bool pending);

    // (Re)starts the refresh timer, one interval from now, and with `fireNow`
    // fetches at once. An update rate too large to turn into seconds stops the
    // timer and fetches nothing.
    void startUpdating(bool fireNow);
    // A timer firing: fetch now.
    void parse();

    [[nodiscard]] static QString articleStateKey(const FeedItemArticle& article);
    // True when the article's state changed. The library hears nothing of it: marks
    // that the interface should follow go through FeedsManager::markArticles.
    bool markArticle(const FeedItemArticle& article, ArticleStateFilter state);
    [[nodiscard]] std::vector<FeedItemArticlePtr> articlesWithState(ArticleStateFilter filter) const {
        return m_store.articlesWithState(filter);
    }
    void rebuildArticleStateCache() { m_store.rebuildArticleStateCache(); }

    // The icon is fetched at the first parse of each run, then again only when it
    // was cleared and arrived at least seven days before `now`.
    [[nodiscard]] bool shouldFetchIcon(const QDateTime& now) const;

    // "Newsdrop/<version> (Linux; <maker's address>)"; an empty version reads "1.0".
    [[nodiscard]] static QString userAgent(const QString& version, const QString& makerUrl);

    void sessionDidFinishParsing(VellumSession& session) override;
    void sessionDidFail(VellumSession& session, const VellumSessionError& error) override;
    std::optional<VellumCredential> sessionCredential(VellumSession& session) override;
    bool sessionShouldCancelAuthentication(VellumSession& session) override;
    void sessionDidDetectFeedKind(VellumSession& session, VellumFeedKind kind) override;
    bool sessionShouldDiscoverFeeds(VellumSession& session) override;
    void sessionDidDiscoverFeeds(VellumSession& session, const std::vector<VellumFeedPtr>& feeds) override;
    bool sessionShouldFetchIcon(VellumSession& session) override;
    void sessionDidFetchIcon(VellumSession& session, const QByteArray& data) override;
    void sessionFoundNoIcon(VellumSession& session) override;

    [[nodiscard]] QStringList archiveClassNames() const override;
    // "feedName" (through knownName()), "feedURL", "feedRefreshrate", "feedUsername" and
    // "feedUUID"; nothing else, the password least of all.
    void encodeWithArchiver(platform::KeyedArchiver& archiver) const override;
    // Those fields as text, as they are archived.
    [[nodiscard]] feedarchive::ItemFields archivedFields() const;
    // None without a text "feedName" or a "feedURL" text that parses; the rate falls
    // back to 30, the user name to empty, the uuid to a new one.
    [[nodiscard]] static std::shared_ptr<FeedItem> fromArchive(platform::KeyedUnarchiver& unarchiver,
                                                               FeedSessionFactory sessionFactory = {});

    // The same reports, for sessions that are no VellumSession (tests' fakes).
    void handleFinishedParsing();
    // Tells the library and the delegate the articles were made anew.
    void announceParsedArticles(const std::vector<FeedItemArticlePtr>& newArticles);
    void handleFailure(const VellumSessionError& error);
    void handleDiscoveredFeeds(const std::vector<VellumFeedPtr>& feeds);
    void handleFetchedIcon(const QByteArray& data);
    void handleMissingIcon();

  private:
    FeedItem(const QString& name, qint64 updateRate, const QString& username, const QString& password,
             FeedSessionFactory sessionFactory, const QUrl& url);
    [[nodiscard]] std::shared_ptr<FeedItem> self() {
        return std::static_pointer_cast<FeedItem>(shared_from_this());
    }
    void fetch();
    // Parses the stored text as if it had been fetched; `withoutText` runs instead when
    // there is none, or its file no longer holds it. A text only in its file is read on
    // the pool, and dropped when a newer fetch or text came meanwhile: that one reports.
    void parseStoredText(std::function<void(FeedItem&)> withoutText);

    std::weak_ptr<FeedItemDelegate> m_delegate;
    std::weak_ptr<FeedItemDelegate> m_library;
    QUuid m_uuid;
    qint64 m_updateRate;
    QString m_username;
    QString m_password;
    mutable std::mutex m_iconMutex;
    std::optional<QByteArray> m_feedImageData;
    std::optional<QDateTime> m_feedImageDataLastDiscoveryDate;
    ArticleStateStore m_store;
    StoredFeedText m_text;
    // The text read back from its file for a parse under way.
    struct TextFromFile {
        QByteArray text;
        itemfiles::Fingerprint fingerprint;
    };
    std::optional<TextFromFile> m_textFromFile;
    quint64 m_storedRevision = 0;
    quint64 m_fetches = 0;
    FeedSessionFactory m_sessionFactory;
    std::shared_ptr<FeedSession> m_vellumSession;
    std::unique_ptr<RefreshTimer> m_vellumSessionTimer;
    bool m_areStoredFilesPending = false;
    bool m_isFetchWaiting = false;
};

using FeedItemPtr = std::shared_ptr<FeedItem>;
