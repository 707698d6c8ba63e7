/*
 * Runs one subscription on the main thread. create() builds it under a deleter that destroys it on
 * the main thread whenever an application object exists, and registers it as its session's
 * delegate. The refresh timer and parse() start fetches through fetch(), held back while the
 * library still reads the stored files; the session then calls the session… methods, which forward
 * to the handle… methods. A finished parse rebuilds the articles and keeps the fetched text, while
 * a failure may instead re-parse the stored text, held in memory or read from its file on the
 * pool. Icon fields are shared with the fetch's queue under m_iconMutex, and each change of stored
 * content raises m_storedRevision so the library can tell what to write.
 */
#include "model/feeditem.h"

#include <QCoreApplication>
#include <utility>

#include "buildconfig.h"
#include "model/feedarchiving.h"
#include "model/feedurl.h"
#include "model/uuidtext.h"
#include "platform/archive/keyedarchiver.h"
#include "platform/archive/keyedunarchiver.h"
#include "platform/console.h"
#include "platform/logging.h"
#include "platform/mainqueue.h"
#include "platform/serialqueue.h"

namespace {

// In minutes, like every update rate; given to subscriptions made from feeds a page points to.
constexpr qint64 discoveredFeedUpdateRate = 30;
// Used when an archived subscription has no readable "feedRefreshrate".
constexpr qint64 archivedFeedDefaultUpdateRate = 30;
// 604800 seconds is seven days, the shortest wait before a missing icon is looked for again.
constexpr qint64 iconRediscoverySeconds = 604800;

} // namespace

std::shared_ptr<FeedItem> FeedItem::create(const QString& name, const QUrl& url, qint64 updateRate,
                                           const QString& username, const QString& password,
                                           FeedSessionFactory sessionFactory) {
    // An empty factory means real sessions.
    if (!sessionFactory)
        sessionFactory = model::vellumFeedSessionFactory();
    // The fetch's queue holds the item while it asks its questions; should it hold the
    // last reference, the item (with its timer) still goes away on the main thread.
    std::shared_ptr<FeedItem> item(
        new FeedItem(name, updateRate, username, password, std::move(sessionFactory), url),
        [](FeedItem* doomed) {
            // Without an application object the item is deleted at once, on whatever thread drops
            // it.
            if (!QCoreApplication::instance() || platform::isMainThread())
                delete doomed;
            else
                platform::dispatchToMain([doomed] { delete doomed; });
        });
    // The session holds its delegate weakly, so the item can only hand itself over
    // once a shared_ptr owns it.
    item->m_vellumSession->setDelegate(std::weak_ptr<VellumSessionDelegate>(item));
    return item;
}

// m_sessionFactory is declared before m_vellumSession, so it is already moved in when the session
// is built from it. Each new item gets a fresh random uuid, which fromArchive may replace.
FeedItem::FeedItem(const QString& name, qint64 updateRate, const QString& username, const QString& password,
                   FeedSessionFactory sessionFactory, const QUrl& url)
    : Feed(name, Kind::item), m_uuid(QUuid::createUuid()), m_updateRate(updateRate), m_username(username),
      m_password(password), m_sessionFactory(std::move(sessionFactory)),
      m_vellumSession(m_sessionFactory(url)) {
    m_vellumSession->setCustomUserAgent(
        userAgent(QString::fromUtf8(buildconfig::version), QString::fromUtf8(buildconfig::makerUrl)));
}

// The timer goes first so no refresh fires into a half-destroyed item; the session is then left
// without a delegate.
FeedItem::~FeedItem() {
    m_vellumSessionTimer.reset();
    m_store.setArticles({});
    m_vellumSession->setDelegate({});
    if (platform::logging::library().isDebugEnabled())
        platform::printLine(QStringLiteral("Removing FeedItem: ") + name());
}

// With no stored name and no feed title, a subscription whose address has the host "news.example"
// shows "news.example".
QString FeedItem::name() const {
    QString known = knownName();
    return known.isEmpty() ? m_vellumSession->url().host() : known;
}

// A stored name wins over the title, even after the feed has been parsed.
QString FeedItem::knownName() const {
    if (!storedName().isEmpty())
        return storedName();
    const auto feed = m_vellumSession->feed();
    return feed ? feed->title() : QString();
}

// An empty version gives "Newsdrop/1.0 (Linux; …)" with the maker's address in place of the dots.
QString FeedItem::userAgent(const QString& version, const QString& makerUrl) {
    return QStringLiteral("Newsdrop/%1 (Linux; %2)")
        .arg(version.isEmpty() ? QStringLiteral("1.0") : version, makerUrl);
}

std::optional<QByteArray> FeedItem::feedImageData() const {
    std::lock_guard lock(m_iconMutex);
    return m_feedImageData;
}

// Raises the stored revision so the icon is written; setting the discovery date alone does not.
void FeedItem::setFeedImageData(std::optional<QByteArray> data) {
    std::lock_guard lock(m_iconMutex);
    m_feedImageData = std::move(data);
    ++m_storedRevision;
}

std::optional<QDateTime> FeedItem::feedImageDataLastDiscoveryDate() const {
    std::lock_guard lock(m_iconMutex);
    return m_feedImageDataLastDiscoveryDate;
}

void FeedItem::setFeedImageDataLastDiscoveryDate(std::optional<QDateTime> date) {
    std::lock_guard lock(m_iconMutex);
    m_feedImageDataLastDiscoveryDate = std::move(date);
}

// No discovery date yet: fetch. Otherwise only with no icon and seven days gone: a date at day 0
// gives false on day 6 and true on day 7, and a present icon always gives false.
bool FeedItem::shouldFetchIcon(const QDateTime& now) const {
    std::lock_guard lock(m_iconMutex);
    if (!m_feedImageDataLastDiscoveryDate)
        return true;
    return !m_feedImageData && now >= m_feedImageDataLastDiscoveryDate->addSecs(iconRediscoverySeconds);
}

// Resetting first means a restart never leaves two timers running.
void FeedItem::startUpdating(bool fireNow) {
    m_vellumSessionTimer.reset();
    const auto interval = refreshIntervalSeconds(m_updateRate);
    if (!interval)
        return;
    // The timer belongs to this item, so it never outlives the pointer it calls.
    m_vellumSessionTimer = std::make_unique<RefreshTimer>(*interval, [this] { parse(); });
    if (fireNow)
        parse();
}

// Several requests while files are pending collapse into one waiting fetch.
void FeedItem::parse() {
    if (m_areStoredFilesPending) {
        m_isFetchWaiting = true;
        return;
    }
    fetch();
}

// The counter lets parseStoredText drop a file read that a later fetch has overtaken.
void FeedItem::fetch() {
    ++m_fetches;
    m_vellumSession->start();
}

// Setting pending to true never cancels anything; clearing it runs the fetch that waited, once.
void FeedItem::setStoredFilesPending(bool pending) {
    m_areStoredFilesPending = pending;
    if (!pending && std::exchange(m_isFetchWaiting, false))
        fetch();
}

// A text held in memory is parsed at once; a text only in its file is read on the pool and handed
// back to the main thread, which checks that the item still exists and nothing newer came.
void FeedItem::parseStoredText(std::function<void(FeedItem&)> withoutText) {
    if (!m_text.held().isEmpty()) {
        m_vellumSession->start(m_text.held());
        return;
    }
    if (!m_text.file()) {
        withoutText(*this);
        return;
    }
    std::weak_ptr<FeedItem> weak = self();
    platform::startOnPool([weak, file = *m_text.file(), fetches = m_fetches, revision = m_text.revision(),
                           withoutText = std::move(withoutText)] {
        std::optional<QByteArray> text = StoredFeedText::readFile(file);
        platform::dispatchToMain(
            [weak, text = std::move(text), fingerprint = file.fingerprint, fetches, revision, withoutText] {
                const auto item = weak.lock();
                // A new fetch or a new stored text since the read started makes this result stale;
                // neither the parse nor withoutText runs.
                if (!item || item->m_fetches != fetches || item->m_text.revision() != revision)
                    return;
                if (text) {
                    // Remembering the bytes and fingerprint lets handleFinishedParsing tell that
                    // the text came from that file unchanged.
                    item->m_textFromFile = {*text, fingerprint};
                    item->m_vellumSession->start(*text);
                } else {
                    withoutText(*item);
                }
            });
    });
}

// Articles without an entry all share one fixed key.
QString FeedItem::articleStateKey(const FeedItemArticle& article) {
    return article.entry() ? article.entry()->stateKey() : QStringLiteral("&");
}

bool FeedItem::markArticle(const FeedItemArticle& article, ArticleStateFilter state) {
    return m_store.markArticle(article, state);
}

// A parse with no feed rebuilds an empty article list and stores an empty text. A parse of the
// file's own text, with the fingerprint still current and the bytes equal, stores nothing, so the
// revision does not grow and the file is not rewritten.
void FeedItem::handleFinishedParsing() {
    const auto feed = m_vellumSession->feed();
    const auto newArticles = m_store.rebuild(feed ? feed->entries() : std::vector<VellumEntryPtr>{}, self());
    // The subscription keeps the text, the session's feed need not: it is held only
    // until the library writes it. The text of its file, parsed again, stays there.
    std::optional<QByteArray> text = feed ? feed->takeData() : std::nullopt;
    // Taken out so it applies to this one parse only.
    const std::optional<TextFromFile> fromFile = std::exchange(m_textFromFile, std::nullopt);
    const bool isFileText = fromFile && m_text.file() &&
                            m_text.file()->fingerprint == fromFile->fingerprint && text == fromFile->text;
    if (!isFileText)
        setStoredText(text.value_or(QByteArray()));
    announceParsedArticles(newArticles);
}

// The session decides whether the stored feed is still wanted; when it declines, nothing changes.
void FeedItem::adoptStoredFeed(const VellumFeedPtr& feed) {
    if (!m_vellumSession->adoptStoredFeed(feed))
        return;
    announceParsedArticles(m_store.rebuild(feed->entries(), self()));
}

// The library hears first, so its state is current by the time the delegate reacts.
void FeedItem::announceParsedArticles(const std::vector<FeedItemArticlePtr>& newArticles) {
    if (const auto library = m_library.lock())
        library->feedItemDidFinishParsing(self(), newArticles);
    if (const auto receiver = delegate())
        receiver->feedItemDidFinishParsing(self(), newArticles);
}

// Any failure ends a parse that was reading the file's text, so that marker is dropped.
void FeedItem::handleFailure(const VellumSessionError& error) {
    m_textFromFile.reset();
    if (error.kind() == VellumSessionError::Case::connection) {
        const auto& underlying = error.underlying();
        // 304: the stored text is the feed. Without one, ask again for the whole feed.
        if (underlying && underlying->code == VellumSessionError::notModifiedCode) {
            // With no stored text, clearing the validators makes the next request unconditional,
            // so the server sends the whole feed instead of another 304.
            parseStoredText([](FeedItem& item) {
                item.m_vellumSession->setValidators({});
                item.fetch();
            });
            return;
        }
        platform::logging::debugLine(platform::logging::feed(),
                                     QStringLiteral("A connection error occurred: ") +
                                         (underlying ? underlying->description : QStringLiteral("unknown")));
        // The fetch that replaced this one reports for both: no cached re-parse, no failure.
        if (underlying && underlying->code == VellumSessionError::replacedCode)
            return;
        // A connection error without details still reports, with no failure value.
        std::optional<FeedItemFailure> failure;
        if (underlying)
            failure = *underlying;
        // With a stored text, that text is re-parsed and reports as a finished parse, so the
        // delegate hears of no failure; only without one does feedItemDidFail run.
        parseStoredText([failure](FeedItem& item) {
            if (const auto receiver = item.delegate())
                receiver->feedItemDidFail(item.self(), failure);
        });
        return;
    }
    // Other errors store the host as the name when nothing else is known, so it is archived from
    // then on.
    const QString host = m_vellumSession->url().host();
    if (knownName().isEmpty() && !host.isEmpty())
        setName(host);
    if (const auto receiver = delegate())
        receiver->feedItemDidFail(self(), FeedItemFailure(error));
}

// Invalid or non-web feeds are skipped; the delegate hears even when the list ends up empty.
void FeedItem::handleDiscoveredFeeds(const std::vector<VellumFeedPtr>& feeds) {
    std::vector<std::shared_ptr<FeedItem>> items;
    for (const auto& feed : feeds) {
        const auto url = feed ? feed->url() : std::nullopt;
        // A hostile page may name file: or data: addresses; only web feeds are offered.
        if (!url || !model::isWebFeedURL(*url))
            continue;
        items.push_back(
            create(feed->title(), *url, discoveredFeedUpdateRate, QString(), QString(), m_sessionFactory));
    }
    if (const auto receiver = delegate())
        receiver->feedItemDidDiscoverFeedItems(self(), items);
}

// The revision is raised after the lock is released; the library hears before the delegate.
void FeedItem::handleFetchedIcon(const QByteArray& data) {
    {
        std::lock_guard lock(m_iconMutex);
        m_feedImageData = data;
        m_feedImageDataLastDiscoveryDate = QDateTime::currentDateTimeUtc();
    }
    ++m_storedRevision;
    if (const auto library = m_library.lock())
        library->feedItemHasImageData(self());
    if (const auto receiver = delegate())
        receiver->feedItemHasImageData(self());
}

void FeedItem::sessionDidFinishParsing(VellumSession&) {
    handleFinishedParsing();
}

void FeedItem::sessionDidFail(VellumSession&, const VellumSessionError& error) {
    handleFailure(error);
}

// No credential is ever supplied.
std::optional<VellumCredential> FeedItem::sessionCredential(VellumSession&) {
    return std::nullopt;
}

// Cancelling every challenge keeps the stored user name and password away from any
// server: a feed behind a login fails like an unreachable one.
bool FeedItem::sessionShouldCancelAuthentication(VellumSession&) {
    return true;
}

void FeedItem::sessionDidDetectFeedKind(VellumSession&, VellumFeedKind) {}

// Discovery is always allowed; what it finds is filtered in handleDiscoveredFeeds.
bool FeedItem::sessionShouldDiscoverFeeds(VellumSession&) {
    return true;
}

void FeedItem::sessionDidDiscoverFeeds(VellumSession&, const std::vector<VellumFeedPtr>& feeds) {
    handleDiscoveredFeeds(feeds);
}

// Asks with the current UTC time.
bool FeedItem::sessionShouldFetchIcon(VellumSession&) {
    return shouldFetchIcon(QDateTime::currentDateTimeUtc());
}

void FeedItem::sessionDidFetchIcon(VellumSession&, const QByteArray& data) {
    handleFetchedIcon(data);
}

void FeedItem::sessionFoundNoIcon(VellumSession&) {
    handleMissingIcon();
}

// A present icon keeps its date and revision untouched; otherwise the attempt is dated so
// shouldFetchIcon waits seven days.
void FeedItem::handleMissingIcon() {
    // The site answered: asking again at every refresh would find nothing either.
    {
        std::lock_guard lock(m_iconMutex);
        if (m_feedImageData)
            return;
        m_feedImageDataLastDiscoveryDate = QDateTime::currentDateTimeUtc();
    }
    ++m_storedRevision;
}

QStringList FeedItem::archiveClassNames() const {
    return {feedarchive::itemClass, feedarchive::feedClass};
}

// knownName() keeps the host fallback out of the file; the password is not among the fields.
feedarchive::ItemFields FeedItem::archivedFields() const {
    return {knownName(), model::canonicalUrlText(m_vellumSession->url()), m_updateRate, m_username,
            model::uuidText(m_uuid)};
}

void FeedItem::encodeWithArchiver(platform::KeyedArchiver& archiver) const {
    feedarchive::encodeItem(archiver, archivedFields());
}

// A missing or unreadable name or address, or an address that does not parse, yields null, which
// the group notes as an unreadable entry.
std::shared_ptr<FeedItem> FeedItem::fromArchive(platform::KeyedUnarchiver& unarchiver,
                                                FeedSessionFactory sessionFactory) {
    const auto name = unarchiver.decodeString(QStringLiteral("feedName"));
    const auto urlText = unarchiver.decodeString(QStringLiteral("feedURL"));
    if (!name || !urlText)
        return nullptr;
    for (const QString& key : unarchiver.unknownKeys(
             {QStringLiteral("feedName"), QStringLiteral("feedURL"), QStringLiteral("feedRefreshrate"),
              QStringLiteral("feedUsername"), QStringLiteral("feedUUID")}))
        unarchiver.noteSkipped(
            QStringLiteral("the unknown field \"%1\" of subscription \"%2\"").arg(key, name.value()));
    const auto url = model::urlFromText(urlText.value());
    if (!url)
        return nullptr;
    // A field that is there but cannot be read is noted, so the file is kept.
    auto noteUnread = [&](const char* key, const auto& result) {
        if (!result && unarchiver.containsKey(QLatin1String(key)))
            unarchiver.noteSkipped(QStringLiteral("the %1 of subscription \"%2\" (%3)")
                                       .arg(QLatin1String(key), name.value(), result.error().description()));
    };
    const auto rate = unarchiver.decodeInteger(QStringLiteral("feedRefreshrate"));
    noteUnread("feedRefreshrate", rate);
    const auto username = unarchiver.decodeString(QStringLiteral("feedUsername"));
    noteUnread("feedUsername", username);
    // The password always starts empty, since it is never archived.
    auto item = create(name.value(), *url, rate.valueOr(archivedFeedDefaultUpdateRate), username.valueOr({}),
                       QString(), std::move(sessionFactory));
    const auto uuid = unarchiver.decodeString(QStringLiteral("feedUUID"));
    noteUnread("feedUUID", uuid);
    // Text that is no uuid keeps the random one from the constructor without a note.
    if (uuid) {
        if (const auto parsed = model::uuidFromText(uuid.value()))
            item->setUuid(*parsed);
    }
    return item;
}
