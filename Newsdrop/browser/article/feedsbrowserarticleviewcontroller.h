#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

#include "VellumParser/vellumenclosure.h"
#include "browser/feedsbrowserpanes.h"

class ArticleWebView;
class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTimer;
class QToolButton;
class SavedArticlesManager;

namespace platform {
class NotificationCenter;
class UserDefaults;
} // namespace platform

// Shows one article: its content poured into the "feed_article.html" template, or
// its web page when "show_original_article" is set (with its address shown). A bar
// above the page has back and forward, the title, the load progress, Play for an
// audio or video enclosure, the keep button and an actions menu. Links clicked and
// forms sent in the content go to the default web browser, never into the pane.
// Main thread only.
class FeedsBrowserArticleViewController : public QWidget, public FeedsBrowserArticlePane {
    Q_OBJECT
  public:
    struct Environment {
        platform::UserDefaults& defaults;
        SavedArticlesManager& savedArticlesManager;
        platform::NotificationCenter& notificationCenter;
        // Hands an address to the default web browser or mail program.
        std::function<void(const QUrl&)> openURL;
        // The sync path after keeping or releasing. Required.
        std::function<void()> syncUserInterface;
        // Null: the web engine's view, or, when the engine cannot start in this
        // process, a view that says why (articles then open in the web browser).
        std::function<std::unique_ptr<ArticleWebView>()> makeWebView;
        // Plays an audio or video enclosure, titled with the article's title; null: no Play.
        std::function<void(const VellumEnclosurePtr&, const QString&)> playEnclosure = {};
        // Run before the web engine's first start: an engine that fails ends the
        // process without a word, so what must not be lost is saved here.
        std::function<void()> beforeWebEngineStarts = {};
    };

    // The longest a web page shown in place of the content may take to load.
    static constexpr int loadTimeoutMs = 60 * 1000;

    explicit FeedsBrowserArticleViewController(Environment environment, QWidget* parent = nullptr);
    ~FeedsBrowserArticleViewController() override;

    [[nodiscard]] QWidget* view() override { return this; }
    [[nodiscard]] FeedItemArticlePtr article() const override { return m_article.lock(); }
    void setArticle(const FeedItemArticlePtr& article) override { m_article = article; }
    void articleDidSet() override;

    // Null until the first article is shown.
    [[nodiscard]] ArticleWebView* webView() const { return m_webView.get(); }

    void goBack();
    void goForward();
    void toggleShowOriginalArticle();
    void openArticleInWebBrowser() override;
    void toggleKeepArticle();
    // Plays the shown article's first audio or video enclosure.
    void playArticleEnclosure();

    // What relative addresses in the article's content resolve against: its link, else
    // its feed's site; http and https only.
    [[nodiscard]] static std::optional<QUrl> contentBaseURL(const FeedItemArticle& article);
    // The shown article's first audio or video enclosure.
    [[nodiscard]] static VellumEnclosurePtr playableEnclosure(const FeedItemArticle& article);

  private:
    void setUpWebView();
    void adoptWebView(std::unique_ptr<ArticleWebView> webView);
    void loadArticle(bool showOriginal);
    void openInWebBrowserInstead();
    void updateControls();
    void showProgress(int percent);
    void showAddress(const QUrl& url);
    [[nodiscard]] bool showsOriginal() const;
    [[nodiscard]] bool isKept(const FeedItemArticle& article) const;

    Environment m_environment;
    std::weak_ptr<FeedItemArticle> m_article;
    std::unique_ptr<ArticleWebView> m_webView;
    QWidget* m_webContainer;
    QToolButton* m_goBackButton;
    QToolButton* m_goForwardButton;
    QLabel* m_titleLabel;
    QLineEdit* m_addressField;
    QProgressBar* m_progressIndicator;
    QToolButton* m_saveButton;
    QToolButton* m_playButton;
    QToolButton* m_actionsPopUpButton;
    QAction* m_showOriginalMenuItem;
    QAction* m_openInWebMenuItem;
    QAction* m_saveMenuItem;
    QAction* m_playMenuItem;
    QTimer* m_loadTimeout;
    bool m_hasSaidWhyNotShown = false;
};

// Makes the new, parentless `pane` a window of its own showing `article`, titled with
// its title. The window deletes itself when closed; nothing else refers to it.
void presentArticleWindow(FeedsBrowserArticleViewController* pane, const FeedItemArticlePtr& article);
