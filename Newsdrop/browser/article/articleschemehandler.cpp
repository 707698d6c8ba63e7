#include "browser/article/articleschemehandler.h"

#include <QBuffer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

void ArticleSchemeHandler::registerScheme() {
    if (QWebEngineUrlScheme::schemeByName(scheme).name() == scheme)
        return;
    QWebEngineUrlScheme article(scheme);
    // One host for every page: one origin, so the engine can keep one renderer for them
    // instead of starting another for each article.
    article.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Neither secure nor local: a secure page would have its http images upgraded or
    // blocked, and a local one could read files.
    article.setFlags({});
    QWebEngineUrlScheme::registerScheme(article);
}

ArticleSchemeHandler& ArticleSchemeHandler::forProfile(QWebEngineProfile& profile) {
    if (auto* installed = profile.findChild<ArticleSchemeHandler*>(QString(), Qt::FindDirectChildrenOnly))
        return *installed;
    auto* handler = new ArticleSchemeHandler(&profile);
    profile.installUrlSchemeHandler(scheme, handler);
    return *handler;
}

bool ArticleSchemeHandler::isArticlePageURL(const QUrl& url) {
    return url.scheme() == QLatin1String(scheme);
}

QUrl ArticleSchemeHandler::add(const QString& html) {
    const QString path = QString::number(m_nextPage++);
    m_pages.insert(path, html.toUtf8());
    QUrl url;
    url.setScheme(QLatin1String(scheme));
    url.setHost(QStringLiteral("article"));
    url.setPath(QLatin1Char('/') + path);
    return url;
}

void ArticleSchemeHandler::remove(const QUrl& url) {
    m_pages.remove(url.path().mid(1));
}

void ArticleSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const auto found = m_pages.constFind(job->requestUrl().path().mid(1));
    if (found == m_pages.constEnd() || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* body = new QBuffer(job);
    body->setData(*found);
    body->open(QIODevice::ReadOnly);
    job->reply("text/html;charset=utf-8", body);
}
