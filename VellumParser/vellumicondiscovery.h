#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

// One search for a site's icon: the icon links of the start page in document
// order, then the site's "favicon.ico". Transfers run on the main thread, the page
// is read on the thread pool. Deletes itself after the completion ran.
class VellumIconDiscovery : public QObject {
    Q_OBJECT

  public:
    using Completion = std::function<void(std::optional<QByteArray>)>;

    // Any thread; `completion` runs once, on the main thread.
    static void start(const QUrl& siteURL, Completion completion);

    // Where the icon of a feed at `address` is looked up: its scheme ("http" when it
    // has none) and host, without port, path, query or fragment. None without a host.
    [[nodiscard]] static std::optional<QUrl> siteAddress(const QUrl& address);

    // The "href" of every link element whose "rel" names an icon, in document order.
    // Any thread.
    [[nodiscard]] static std::vector<QString> iconHrefs(const QByteArray& html);

  private:
    VellumIconDiscovery(QUrl siteURL, Completion completion);
    // A GET that follows only web redirects and stops past the body cap.
    QNetworkReply* get(const QUrl& url);
    void requestPage();
    void pageFinished(QNetworkReply* reply);
    void tryIconLinks(std::vector<QUrl> candidates);
    void tryFavicon();
    // Loads `url`; `done` gets the body, or none when the load failed.
    void load(const QUrl& url, std::function<void(std::optional<QByteArray>)> done);
    void finish(std::optional<QByteArray> icon);

    QUrl m_siteURL;
    Completion m_completion;
    QNetworkAccessManager* m_network;
};
