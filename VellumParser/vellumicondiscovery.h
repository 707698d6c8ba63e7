#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "VellumParser/httptransfer.h"
#include "VellumParser/vellumdiscovery.h"

class QNetworkCookieJar;

// One search for a site's icon: the icon links of the start page in document
// order, then the site's "favicon.ico". Transfers run on the main thread in the
// scheduler's turns, the page is read on the thread pool. Deletes itself after the
// completion ran. A library often holds many feeds of one site: searches for a site
// share the one under way, and its outcome for a while after.
class VellumIconDiscovery : public QObject {
    Q_OBJECT

  public:
    using Completion = VellumDiscovery::IconCompletion;

    // Any thread; `completion` runs once, on the main thread.
    static void start(const QUrl& siteURL, Completion completion);

    // How long the outcome of a search that reached its site serves later searches for
    // that site. Tests set 0.
    static constexpr int defaultSharedOutcomeMs = 10 * 60 * 1000;
    static void setSharedOutcomeMs(int milliseconds);

    // Where the icon of a feed at `address` is looked up: its scheme ("http" when it
    // has none), host and port, without path, query or fragment. None without a host.
    [[nodiscard]] static std::optional<QUrl> siteAddress(const QUrl& address);

    // The "href" of every link element whose "rel" names an icon, in document order.
    // Any thread.
    [[nodiscard]] static std::vector<QString> iconHrefs(const QByteArray& html);

  private:
    // Redirects followed in one load, as many as a browser allows.
    static constexpr int maximumRedirects = 16;

    // Main thread: starts a search, or joins the one under way or the outcome kept.
    static void startShared(const QUrl& siteURL, Completion completion);
    VellumIconDiscovery(QUrl siteURL, Completion completion);
    ~VellumIconDiscovery() override;
    // A GET that follows web redirects by hand: Qt's own following ends chains of
    // two or more hops with an empty answer. Any other redirect fails the load.
    void get(const QUrl& url, std::function<void(HttpTransfer::Result)> done, int hops = 0);
    void requestPage();
    void pageFinished(const HttpTransfer::Result& result);
    void tryIconLinks(std::vector<QUrl> candidates);
    void tryFavicon();
    // Loads `url`; `done` gets the body, or none when the load failed.
    void load(const QUrl& url, std::function<void(std::optional<QByteArray>)> done);
    void finish(VellumDiscovery::IconSearch search);

    QUrl m_siteURL;
    Completion m_completion;
    // One jar for the whole search, like a private browsing window.
    std::unique_ptr<QNetworkCookieJar> m_cookies;
};
