#pragma once

#include <QPointer>
#include <QWebEngineView>

#include "browser/article/articlewebview.h"

class ArticlePage;
class QWebEngineProfile;

// The article pane's web view on the web engine: one view, a new `ArticlePage` for
// every article. Needs `ArticleSchemeHandler::registerScheme` before the application
// object exists.
class EngineArticleWebView : public ArticleWebView {
    Q_OBJECT
  public:
    // Pages use `profile`, or the engine's default (off the record) one.
    explicit EngineArticleWebView(QWebEngineProfile* profile = nullptr, QObject* parent = nullptr);
    ~EngineArticleWebView() override;

    [[nodiscard]] QWidget* widget() override;
    void newPage() override;
    void loadHtml(const QString& html) override;
    void loadUrl(const QUrl& url) override;
    void stop() override;
    [[nodiscard]] bool canGoBack() const override;
    [[nodiscard]] bool canGoForward() const override;
    void goBack() override;
    void goForward() override;

    [[nodiscard]] QWebEngineView* engineView() const { return m_view; }
    [[nodiscard]] ArticlePage* page() const { return m_page; }

  private:
    QWebEngineProfile* m_profile;
    QPointer<QWebEngineView> m_view;
    ArticlePage* m_page = nullptr;
};
