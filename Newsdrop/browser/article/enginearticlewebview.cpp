/*
 * Connects the article pane to the web engine. One QWebEngineView lasts as long as this object,
 * while newPage puts a fresh ArticlePage in place and relays that page's signals as ArticleWebView
 * signals. Every other call goes to whichever page the latest newPage made. The constructor calls
 * newPage once, so m_page is never null after it.
 */
#include "browser/article/enginearticlewebview.h"

#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "browser/article/articlepage.h"

EngineArticleWebView::EngineArticleWebView(QWebEngineProfile* profile, QObject* parent)
    : ArticleWebView(parent), m_profile(profile ? profile : QWebEngineProfile::defaultProfile()),
      m_view(new QWebEngineView) {
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    // Gives the view its first page before any load, stop or history call can reach m_page.
    newPage();
}

EngineArticleWebView::~EngineArticleWebView() {
    // The view usually went with the pane's widgets; when it did not, it goes now.
    delete m_view.data();
}

QWidget* EngineArticleWebView::widget() {
    return m_view;
}

void EngineArticleWebView::newPage() {
    // A new page rather than a cleared history: clear() keeps the current entry, so
    // Back would reach the previous article.
    ArticlePage* previous = m_page;
    m_page = new ArticlePage(m_profile, this);
    connect(m_page, &QWebEnginePage::loadStarted, this, &ArticleWebView::loadStarted);
    connect(m_page, &QWebEnginePage::loadProgress, this, &ArticleWebView::loadProgress);
    connect(m_page, &QWebEnginePage::loadFinished, this, &ArticleWebView::loadFinished);
    connect(m_page, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
        // The engine names an untitled page after its address.
        emit titleChanged(title == m_page->url().toString() ? QString() : title);
    });
    connect(m_page, &ArticlePage::linkActivated, this, &ArticleWebView::linkActivated);
    connect(m_page, &ArticlePage::navigationDecided, this, &ArticleWebView::navigationDecided);
    connect(m_page, &QWebEnginePage::urlChanged, this, &ArticleWebView::urlChanged);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                // A normal exit is not reported; a crash, kill or other abnormal end raises
                // engineFailed with the exit code.
                if (status != QWebEnginePage::NormalTerminationStatus)
                    emit engineFailed(
                        QStringLiteral("the web engine's page process ended (exit code %1)").arg(exitCode));
            });
    // m_view is a QPointer: if the pane's widgets already took the view with them, the page is
    // still made but shown nowhere.
    if (m_view)
        m_view->setPage(m_page);
    if (previous) {
        // Disconnected first, so a late loadFinished or urlChanged from the old page cannot reach
        // the pane as if it came from the new article.
        previous->disconnect(this);
        // Its signals may be what called us.
        previous->deleteLater();
    }
}

void EngineArticleWebView::loadHtml(const QString& html) {
    m_page->loadHtml(html);
}

void EngineArticleWebView::loadUrl(const QUrl& url) {
    m_page->loadWebPage(url);
}

void EngineArticleWebView::stop() {
    m_page->triggerAction(QWebEnginePage::Stop);
}

bool EngineArticleWebView::canGoBack() const {
    return m_page->history()->canGoBack();
}

bool EngineArticleWebView::canGoForward() const {
    return m_page->history()->canGoForward();
}

void EngineArticleWebView::goBack() {
    m_page->triggerAction(QWebEnginePage::Back);
}

void EngineArticleWebView::goForward() {
    m_page->triggerAction(QWebEnginePage::Forward);
}
