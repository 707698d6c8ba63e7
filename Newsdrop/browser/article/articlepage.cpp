#include "browser/article/articlepage.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "browser/article/articleschemehandler.h"

namespace {

// What a page returned for a new window receives first is the address the user
// wanted; it is handed on and the page goes away without loading anything.
class NewWindowRequestPage : public QWebEnginePage {
  public:
    NewWindowRequestPage(QWebEngineProfile* profile, ArticlePage* opener)
        : QWebEnginePage(profile, opener), m_opener(opener) {}

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        if (!m_handedOn) {
            m_handedOn = true;
            emit m_opener->linkActivated(url);
            deleteLater();
        }
        return false;
    }

  private:
    ArticlePage* m_opener;
    bool m_handedOn = false;
};

} // namespace

ArticlePage::ArticlePage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), m_schemeHandler(ArticleSchemeHandler::forProfile(*profile)) {
    QWebEngineSettings* pageSettings = settings();
    pageSettings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    pageSettings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    pageSettings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    pageSettings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    pageSettings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    pageSettings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
}

ArticlePage::~ArticlePage() {
    for (const QUrl& url : std::as_const(m_ownPages))
        m_schemeHandler.remove(url);
}

void ArticlePage::loadHtml(const QString& html) {
    const QUrl url = m_schemeHandler.add(html);
    m_ownPages.append(url);
    m_expectedLoad = url;
    useScriptsFor(url);
    load(url);
}

void ArticlePage::loadWebPage(const QUrl& url) {
    m_expectedLoad = url;
    useScriptsFor(url);
    load(url);
}

void ArticlePage::useScriptsFor(const QUrl& url) {
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled,
                             !ArticleSchemeHandler::isArticlePageURL(url));
}

bool ArticlePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (type == NavigationTypeLinkClicked) {
        emit linkActivated(url);
        return false;
    }
    // A form in feed content (in any of its frames) could put a convincing login page,
    // with its scripts, under the article's title: it goes to the web browser, which
    // shows where it leads.
    if (type == NavigationTypeFormSubmitted && !m_showsWebPage) {
        emit linkActivated(url);
        if (isMainFrame)
            emit navigationDecided(url, false);
        return false;
    }
    if (!isMainFrame)
        return true;
    const bool toOwnPage = ArticleSchemeHandler::isArticlePageURL(url);
    bool allowed = false;
    if (url == m_expectedLoad) {
        m_expectedLoad.clear();
        allowed = true;
    } else if (type == NavigationTypeBackForward || type == NavigationTypeReload) {
        // The history holds only pages the pane loaded.
        allowed = true;
    } else if (type == NavigationTypeFormSubmitted) {
        allowed = !toOwnPage;
    } else {
        // Our pages move only when the pane or the user asks: their content is the
        // publisher's markup, and a meta refresh would take the pane anywhere. Web
        // pages may redirect, but never into another article's page.
        allowed = m_showsWebPage && !toOwnPage;
    }
    if (allowed) {
        m_showsWebPage = !toOwnPage;
        useScriptsFor(url);
    }
    emit navigationDecided(url, allowed);
    return allowed;
}

QWebEnginePage* ArticlePage::createWindow(WebWindowType) {
    return new NewWindowRequestPage(profile(), this);
}

void ArticlePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                           const QString&) {
    // The engine would print them: a page could write into the program's output.
}
