#pragma once

#include <QList>
#include <QUrl>
#include <QWebEnginePage>

class ArticleSchemeHandler;

// One article's page. Clicked links, new windows and forms sent from our own pages
// never navigate it: they are handed out through `linkActivated`. Our own pages run
// no scripts, and only the loads the pane starts, back, forward and reload move their
// main frame; web pages the user asked for behave as in a browser. Main thread only.
class ArticlePage : public QWebEnginePage {
    Q_OBJECT
  public:
    explicit ArticlePage(QWebEngineProfile* profile, QObject* parent = nullptr);
    ~ArticlePage() override;

    void loadHtml(const QString& html);
    void loadWebPage(const QUrl& url);

  signals:
    void linkActivated(const QUrl& url);
    void navigationDecided(const QUrl& url, bool allowed);

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;

  private:
    void useScriptsFor(const QUrl& url);

    ArticleSchemeHandler& m_schemeHandler;
    QList<QUrl> m_ownPages;
    QUrl m_expectedLoad;
    bool m_showsWebPage = false;
};
