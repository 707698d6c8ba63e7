#pragma once

#include <QByteArray>
#include <QHash>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

// Serves the pane's own pages under a scheme of ours. A data: URL (what setHtml
// makes) fails above 2 MB, and article contents can be larger. Main thread only.
class ArticleSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
  public:
    static constexpr const char* scheme = "newsdrop-article";

    // Must run before the application object exists: the engine reads its schemes once.
    static void registerScheme();
    // The handler installed in `profile`, made on first use.
    [[nodiscard]] static ArticleSchemeHandler& forProfile(QWebEngineProfile& profile);
    [[nodiscard]] static bool isArticlePageURL(const QUrl& url);

    // Keeps `html` under a new address until `remove`.
    [[nodiscard]] QUrl add(const QString& html);
    void remove(const QUrl& url);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

  private:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    QHash<QString, QByteArray> m_pages;
    quint64 m_nextPage = 1;
};
