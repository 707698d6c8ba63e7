#include "VellumParser/vellumicondiscovery.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QThreadPool>
#include <memory>

#include "platform/console.h"
#include "platform/mainqueue.h"
#include "VellumParser/markupdocument.h"
#include "VellumParser/sanitizedurl.h"
#include "VellumParser/vellumdiscovery.h"
#include "VellumParser/fetchablescheme.h"

namespace {

constexpr int transferTimeoutMs = 60 * 1000;
constexpr qsizetype maximumBodyBytes = 32 * 1024 * 1024;

} // namespace

void VellumDiscovery::discoverIcon(const QUrl& siteURL,
                                   std::function<void(std::optional<QByteArray>)> completion) {
    VellumIconDiscovery::start(siteURL, std::move(completion));
}

void VellumIconDiscovery::start(const QUrl& siteURL, Completion completion) {
    platform::dispatchToMain([siteURL, completion = std::move(completion)]() mutable {
        (new VellumIconDiscovery(siteURL, std::move(completion)))->requestPage();
    });
}

VellumIconDiscovery::VellumIconDiscovery(QUrl siteURL, Completion completion)
    : m_siteURL(std::move(siteURL)), m_completion(std::move(completion)),
      m_network(new QNetworkAccessManager(this)) {
    m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

std::optional<QUrl> VellumIconDiscovery::siteAddress(const QUrl& address) {
    if (address.toString(QUrl::FullyEncoded).isEmpty() || address.host().isEmpty())
        return std::nullopt;
    QUrl site;
    site.setScheme(address.scheme().isEmpty() ? QStringLiteral("http") : address.scheme());
    site.setHost(address.host());
    if (!site.isValid())
        return std::nullopt;
    return site;
}

std::vector<QString> VellumIconDiscovery::iconHrefs(const QByteArray& html) {
    std::vector<QString> hrefs;
    const MarkupDocument::ParseResult parsed = MarkupDocument::parseHtml(html);
    if (!parsed.document) {
        platform::printLine("Could not make document!");
        return hrefs;
    }
    for (const MarkupDocument::Element& link : parsed.document->elementsNamed(QStringLiteral("link"))) {
        const QString rel = MarkupDocument::attribute(link, "rel").toLower();
        if (rel.endsWith(QLatin1String("icon")) || rel.startsWith(QLatin1String("shortcut")))
            hrefs.push_back(MarkupDocument::attribute(link, "href"));
    }
    return hrefs;
}

QNetworkReply* VellumIconDiscovery::get(const QUrl& url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = m_network->get(request);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (isFetchableScheme(target))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maximumBodyBytes)
            reply->abort();
    });
    return reply;
}

void VellumIconDiscovery::requestPage() {
    if (!isFetchableScheme(m_siteURL)) {
        tryFavicon();
        return;
    }
    QNetworkReply* reply = get(m_siteURL);
    QObject::connect(reply, &QNetworkReply::finished, this, [this, reply] { pageFinished(reply); });
}

void VellumIconDiscovery::pageFinished(QNetworkReply* reply) {
    reply->deleteLater();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid()) {
        platform::printLine(QStringLiteral("Could not fetch feed icon because an error occured: ") +
                            reply->errorString());
        tryFavicon();
        return;
    }
    const int status = statusAttribute.toInt();
    if (status < 200 || status > 299) {
        platform::printLine("Could not fetch icon data because the status code was not in the range of 2xx");
        tryFavicon();
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        platform::printLine(QStringLiteral("Could not fetch feed icon because an error occured: ") +
                            reply->errorString());
        tryFavicon();
        return;
    }
    const QByteArray body = reply->readAll();
    if (body.isEmpty()) {
        platform::printLine("Could not fetch icon data because the HTML data was empty");
        tryFavicon();
        return;
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8(body);
    if (utf8.hasError()) {
        tryFavicon();
        return;
    }
    // Reading the page is the only work here that may take a while.
    QThreadPool::globalInstance()->start(
        [self = QPointer<VellumIconDiscovery>(this), body, site = m_siteURL] {
            std::vector<QUrl> candidates;
            for (const QString& href : iconHrefs(body)) {
                const std::optional<QUrl> address = sanitizedURL(href, site);
                if (address && isFetchableScheme(*address))
                    candidates.push_back(*address);
            }
            platform::dispatchToMain([self, candidates = std::move(candidates)]() mutable {
                if (self)
                    self->tryIconLinks(std::move(candidates));
            });
        });
}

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
            finish(std::move(icon));
        else
            tryIconLinks(std::move(candidates));
    });
}

void VellumIconDiscovery::tryFavicon() {
    const std::optional<QUrl> favicon = sanitizedURL(QStringLiteral("favicon.ico"), m_siteURL);
    if (!favicon || !isFetchableScheme(*favicon)) {
        finish(std::nullopt);
        return;
    }
    load(*favicon, [this](std::optional<QByteArray> icon) {
        finish(icon && !icon->isEmpty() ? std::move(icon) : std::nullopt);
    });
}

void VellumIconDiscovery::load(const QUrl& url, std::function<void(std::optional<QByteArray>)> done) {
    QNetworkReply* reply = get(url);
    QObject::connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        // An error page is not an icon.
        if (reply->error() != QNetworkReply::NoError) {
            done(std::nullopt);
            return;
        }
        done(reply->readAll());
    });
}

void VellumIconDiscovery::finish(std::optional<QByteArray> icon) {
    auto completion = std::move(m_completion);
    deleteLater();
    if (completion)
        completion(std::move(icon));
}
