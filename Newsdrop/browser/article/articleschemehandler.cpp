#include "browser/article/articleschemehandler.h"

#include <QBuffer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

void ArticleSchemeHandler::registerScheme() {
    if (QWebEngineUrlScheme::schemeByName(scheme).name() == scheme)
        return;
    QWebEngineUrlScheme article(scheme);
    article.setSyntax(QWebEngineUrlScheme::Syntax::Path);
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
    url.setPath(path);
    return url;
}

void ArticleSchemeHandler::remove(const QUrl& url) {
    m_pages.remove(url.path());
}

void ArticleSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const auto found = m_pages.constFind(job->requestUrl().path());
    if (found == m_pages.constEnd() || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* body = new QBuffer(job);
    body->setData(*found);
    body->open(QIODevice::ReadOnly);
    job->reply("text/html;charset=utf-8", body);
}
