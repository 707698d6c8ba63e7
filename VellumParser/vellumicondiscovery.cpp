/*
 * Finds a site's icon. It fetches the site's page and reads the icon links from its link elements
 * on a pool thread. It tries each link in order, then favicon.ico resolved against the site
 * address. Searches are shared per site on the main thread: callers arriving while a search runs
 * wait for its outcome. An outcome with an icon, or from a site that answered, is reused for
 * sharedOutcomeMs. Each VellumIconDiscovery object serves one search and schedules its own
 * deletion when it finishes.
 */
#include "VellumParser/vellumicondiscovery.h"

#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QStringDecoder>
#include <atomic>
#include <memory>

#include "platform/logging.h"
#include "platform/mainqueue.h"
#include "platform/serialqueue.h"
#include "VellumParser/markupdocument.h"
#include "VellumParser/sanitizedurl.h"
#include "VellumParser/vellumdiscovery.h"
#include "VellumParser/fetchablescheme.h"

namespace {

// A refused redirect comes back as a failed transfer, so callers handle it like any network error.
HttpTransfer::Result failedLoad(const QString& description) {
    HttpTransfer::Result result;
    result.error = VellumSessionError::Underlying{QNetworkReply::ProtocolUnknownError, description};
    return result;
}

// Milliseconds an outcome is reused. It is atomic because the setter and the readers need not run
// on the same thread.
std::atomic<int> sharedOutcomeMs{VellumIconDiscovery::defaultSharedOutcomeMs};

// The searches of one site: those waiting for the one under way, or the outcome kept.
struct SiteSearch {
    // Completions waiting on the search under way; empty when no search runs for the site.
    std::vector<VellumIconDiscovery::Completion> waiting;
    std::optional<VellumDiscovery::IconSearch> outcome;
    // Clock time in milliseconds when the outcome was stored.
    qint64 doneAt = 0;
};

// Main thread only.
struct SiteSearches {
    QElapsedTimer clock;
    QHash<QString, SiteSearch> bySite;

    SiteSearches() { clock.start(); }
    // For example, with 60000 and an outcome stored at 5000, it is fresh until the clock passes
    // 64999. A limit of zero or less is never fresh.
    [[nodiscard]] bool isFresh(const SiteSearch& search) const {
        return search.outcome && clock.elapsed() - search.doneAt < sharedOutcomeMs.load();
    }
    // Outcomes out of date go; searches under way stay.
    void prune() {
        // Entries with waiting callers are never removed, even when stale.
        for (auto it = bySite.begin(); it != bySite.end();)
            it = it->waiting.empty() && !isFresh(*it) ? bySite.erase(it) : std::next(it);
    }
};

SiteSearches& siteSearches() {
    static SiteSearches searches;
    return searches;
}

} // namespace

void VellumDiscovery::discoverIcon(const QUrl& siteURL, IconCompletion completion) {
    VellumIconDiscovery::start(siteURL, std::move(completion));
}

void VellumIconDiscovery::start(const QUrl& siteURL, Completion completion) {
    // Hops to the main thread because the site table is main-thread only, so completions also run
    // there.
    platform::dispatchToMain([siteURL, completion = std::move(completion)]() mutable {
        startShared(siteURL, std::move(completion));
    });
}

void VellumIconDiscovery::setSharedOutcomeMs(int milliseconds) {
    sharedOutcomeMs = milliseconds;
}

void VellumIconDiscovery::startShared(const QUrl& siteURL, Completion completion) {
    SiteSearches& searches = siteSearches();
    // The key is the whole address, so two paths on one host are searched separately.
    const QString site = siteURL.toString(QUrl::FullyEncoded);
    // Reuse is synchronous, and only when no search is under way and the stored outcome is still
    // fresh.
    if (const auto known = searches.bySite.constFind(site);
        known != searches.bySite.constEnd() && known->waiting.empty() && searches.isFresh(*known)) {
        completion(*known->outcome);
        return;
    }
    // Pruning runs only once the table reaches 1024 sites. Running searches survive it, so the
    // table can stay at that size.
    if (searches.bySite.size() >= 1024)
        searches.prune();
    SiteSearch& search = searches.bySite[site];
    search.waiting.push_back(std::move(completion));
    // A later caller joins the running search instead of starting another.
    if (search.waiting.size() > 1)
        return;
    // An expired outcome is dropped so the entry holds only waiters until this search ends.
    search.outcome.reset();
    (new VellumIconDiscovery(siteURL, [site](const VellumDiscovery::IconSearch& outcome) {
        SiteSearches& all = siteSearches();
        const auto found = all.bySite.find(site);
        if (found == all.bySite.end())
            return;
        // The table is updated before the callbacks run, so a callback that searches the same site
        // again sees the new state.
        std::vector<Completion> waiting = std::move(found->waiting);
        found->waiting.clear();
        // A site that could not be reached may answer the next one.
        if ((outcome.icon || outcome.siteAnswered) && sharedOutcomeMs.load() > 0) {
            found->outcome = outcome;
            found->doneAt = all.clock.elapsed();
        } else {
            all.bySite.erase(found);
        }
        for (const Completion& each : waiting)
            each(outcome);
    }))->requestPage();
}

VellumIconDiscovery::VellumIconDiscovery(QUrl siteURL, Completion completion)
    : m_siteURL(std::move(siteURL)), m_completion(std::move(completion)),
      m_cookies(std::make_unique<QNetworkCookieJar>()) {}

// QObject deletes its children only after the members are destroyed, so the transfers are deleted
// here while the cookie jar they point at still exists.
VellumIconDiscovery::~VellumIconDiscovery() {
    // The transfers, children of this object, hold a pointer to the jar.
    qDeleteAll(findChildren<HttpTransfer*>(Qt::FindDirectChildrenOnly));
}

std::optional<QUrl> VellumIconDiscovery::siteAddress(const QUrl& address) {
    if (address.toString(QUrl::FullyEncoded).isEmpty() || address.host().isEmpty())
        return std::nullopt;
    QUrl site;
    site.setScheme(address.scheme().isEmpty() ? QStringLiteral("http") : address.scheme());
    site.setHost(address.host());
    // A site on another port serves its pages there too.
    site.setPort(address.port());
    if (!site.isValid())
        return std::nullopt;
    return site;
}

std::vector<QString> VellumIconDiscovery::iconHrefs(const QByteArray& html) {
    std::vector<QString> hrefs;
    const MarkupDocument::ParseResult parsed = MarkupDocument::parseHtml(html);
    if (!parsed.document) {
        platform::logging::debugLine(platform::logging::icon(), "Could not make document!");
        return hrefs;
    }
    for (const MarkupDocument::Element& link : parsed.document->elementsNamed(QStringLiteral("link"))) {
        // Lowercased, so "Shortcut Icon" matches. endsWith covers "icon", "shortcut icon" and
        // "apple-touch-icon", and startsWith covers a bare "shortcut". The links are kept in
        // document order.
        const QString rel = MarkupDocument::attribute(link, "rel").toLower();
        if (rel.endsWith(QLatin1String("icon")) || rel.startsWith(QLatin1String("shortcut")))
            hrefs.push_back(MarkupDocument::attribute(link, "href"));
    }
    return hrefs;
}

// Follows redirects itself, one transfer per hop, all sharing one cookie jar. Redirects are
// followed until hops reaches maximumRedirects, counting from the hops passed in.
void VellumIconDiscovery::get(const QUrl& url, std::function<void(HttpTransfer::Result)> done, int hops) {
    HttpTransfer::Options options;
    options.cookies = m_cookies.get();
    auto* transfer = new HttpTransfer(url, std::move(options), nullptr, this);
    transfer->setCompletion([this, transfer, url, hops, done = std::move(done)](HttpTransfer::Result result) {
        // Deletion is deferred because this runs inside the transfer's own callback.
        transfer->deleteLater();
        const QByteArray location = result.header("Location");
        // An error, a non-redirect status, or a redirect without Location is passed on unchanged.
        // A 3xx without a target then fails the 2xx check in the caller.
        if (result.error || !HttpTransfer::isRedirectStatus(result.status) || location.isEmpty()) {
            done(std::move(result));
            return;
        }
        // A relative Location is resolved against the address just fetched.
        const QUrl next = url.resolved(QUrl::fromEncoded(location));
        if (!isFetchableScheme(next) || next.host().isEmpty()) {
            done(failedLoad(QStringLiteral("Redirect to \"%1\" refused").arg(next.scheme())));
            return;
        }
        if (hops >= maximumRedirects) {
            done(failedLoad(QStringLiteral("Too many redirects")));
            return;
        }
        get(next, done, hops + 1);
    });
}

void VellumIconDiscovery::requestPage() {
    // Without a fetchable scheme there is no page to read, so only the favicon path is tried.
    if (!isFetchableScheme(m_siteURL)) {
        tryFavicon();
        return;
    }
    get(m_siteURL, [this](const HttpTransfer::Result& result) { pageFinished(result); });
}

void VellumIconDiscovery::pageFinished(const HttpTransfer::Result& result) {
    if (result.error) {
        platform::logging::debugLine(platform::logging::icon(),
                                     QStringLiteral("Could not fetch feed icon because an error occurred: ") +
                                         result.error->description);
        tryFavicon();
        return;
    }
    if (result.status < 200 || result.status > 299) {
        platform::logging::debugLine(
            platform::logging::icon(),
            "Could not fetch icon data because the status code was not in the range of 2xx");
        tryFavicon();
        return;
    }
    const QByteArray& body = result.body;
    if (body.isEmpty()) {
        platform::logging::debugLine(platform::logging::icon(),
                                     "Could not fetch icon data because the HTML data was empty");
        tryFavicon();
        return;
    }
    // The page must be valid UTF-8. Any invalid byte sends the search straight to the favicon.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8(body);
    if (utf8.hasError()) {
        tryFavicon();
        return;
    }
    // Reading the page is the only work here that may take a while.
    platform::startOnPool([self = QPointer<VellumIconDiscovery>(this), body, site = m_siteURL] {
        std::vector<QUrl> candidates;
        for (const QString& href : iconHrefs(body)) {
            const std::optional<QUrl> address = sanitizedURL(href, site);
            // Links are resolved against the site address, and those that do not resolve or have
            // an unfetchable scheme are dropped.
            if (address && isFetchableScheme(*address))
                candidates.push_back(*address);
        }
        platform::dispatchToMain([self, candidates = std::move(candidates)]() mutable {
            if (self)
                self->tryIconLinks(std::move(candidates));
        });
    });
}

// Tries one candidate at a time, front first, recursing with the rest until one loads or none are
// left.
void VellumIconDiscovery::tryIconLinks(std::vector<QUrl> candidates) {
    if (candidates.empty()) {
        tryFavicon();
        return;
    }
    const QUrl next = candidates.front();
    candidates.erase(candidates.begin());
    load(next, [this, candidates = std::move(candidates)](std::optional<QByteArray> icon) mutable {
        // The first link that loads wins, even with empty contents.
        if (icon)
            finish({std::move(icon), true});
        else
            tryIconLinks(std::move(candidates));
    });
}

void VellumIconDiscovery::tryFavicon() {
    // Resolved against the site address, not the page's host root.
    const std::optional<QUrl> favicon = sanitizedURL(QStringLiteral("favicon.ico"), m_siteURL);
    if (!favicon || !isFetchableScheme(*favicon)) {
        finish({});
        return;
    }
    get(*favicon, [this](HttpTransfer::Result result) {
        // Any HTTP answer, even 404, counts as answered. That lets the outcome be shared although
        // no icon was found.
        const bool answered = !result.error;
        if (answered && result.status >= 200 && result.status <= 299 && !result.body.isEmpty())
            finish({std::move(result.body), true});
        else
            finish({std::nullopt, answered});
    });
}

void VellumIconDiscovery::load(const QUrl& url, std::function<void(std::optional<QByteArray>)> done) {
    get(url, [done = std::move(done)](HttpTransfer::Result result) {
        // An error page, or a redirect that leads nowhere, is not an icon.
        if (result.error || result.status < 200 || result.status > 299) {
            done(std::nullopt);
            return;
        }
        done(std::move(result.body));
    });
}

void VellumIconDiscovery::finish(VellumDiscovery::IconSearch search) {
    // The completion is moved out first, so a second finish does nothing. Deletion is deferred, so
    // the object is still alive while the completion runs.
    auto completion = std::move(m_completion);
    deleteLater();
    if (completion)
        completion(std::move(search));
}
