/*
 * Implements the three pane interfaces of the feeds browser with panes that keep only the state
 * the window reads back. Each call appends one line to a QStringList owned by the test. All three
 * panes write into the same list, so a test can check the order in which the window drives the
 * sidebar, the article list and the article pane. Each pane creates a bare QWidget as its view and
 * deletes it on destruction; describe() turns a feed into the text used in the log lines.
 */
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "browser/feedsbrowserpanes.h"

// Panes that record what the window asks of them, in one log, so the order of the
// calls across panes shows.
namespace browsertest {

// Gives "none" for a null feed, "(separator)" for a feed whose name is empty, and otherwise the
// feed's name, so log lines stay readable for every kind of row.
inline QString describe(const FeedPtr& feed) {
    return feed ? (feed->name().isEmpty() ? QStringLiteral("(separator)") : feed->name())
                : QStringLiteral("none");
}

class RecordingSidebar : public FeedsBrowserSidebarPane {
  public:
    explicit RecordingSidebar(QStringList& log) : m_log(log) {}
    // Deleting through the QPointer does nothing when the view was already destroyed, for example
    // by a parent it was placed in, so the widget is deleted at most once.
    ~RecordingSidebar() override { delete m_view.data(); }
    QWidget* view() override { return m_view; }
    FeedPtr selectedFeed() const override { return m_selectedFeed; }
    void setSelectedFeed(const FeedPtr& feed) override {
        m_log << "sidebar.setSelectedFeed " + describe(feed);
        m_selectedFeed = feed;
    }
    // Removal and confirmation only log; the selected feed is left as it was.
    void removeFeed(const FeedPtr& feed) override { m_log << "sidebar.removeFeed " + describe(feed); }
    void confirmRemoval(const FeedPtr& feed) override { m_log << "sidebar.confirmRemoval " + describe(feed); }
    void reloadFeedItems(const FeedItemPtr& item) override {
        m_log << "sidebar.reloadFeedItems " + describe(item);
    }

  private:
    // A reference: the list passed to the constructor must outlive the pane.
    QStringList& m_log;
    QPointer<QWidget> m_view = new QWidget;
    FeedPtr m_selectedFeed;
};

class RecordingArticleList : public FeedsBrowserArticleListPane {
  public:
    explicit RecordingArticleList(QStringList& log) : m_log(log) {}
    ~RecordingArticleList() override { delete m_view.data(); }
    QWidget* view() override { return m_view; }
    bool isCollection() const override { return m_isCollection; }
    void setIsCollection(bool isCollection) override {
        m_log << QStringLiteral("list.setIsCollection %1").arg(isCollection);
        m_isCollection = isCollection;
    }
    void updateColumns() override { m_log << "list.updateColumns"; }
    const std::vector<FeedItemArticlePtr>& feedItemArticles() const override { return m_articles; }
    void setFeedItemArticles(std::vector<FeedItemArticlePtr> articles) override {
        // The size is logged before the move, while `articles` still holds the articles.
        m_log << QStringLiteral("list.setFeedItemArticles %1").arg(articles.size());
        m_articles = std::move(articles);
    }
    void reloadData() override { m_log << "list.reloadData"; }

    // The titles listed, in order.
    [[nodiscard]] QStringList titles() const {
        QStringList titles;
        // Every listed article must have a non-null entry.
        for (const FeedItemArticlePtr& article : m_articles)
            titles << article->entry()->title();
        return titles;
    }

  private:
    QStringList& m_log;
    QPointer<QWidget> m_view = new QWidget;
    std::vector<FeedItemArticlePtr> m_articles;
    bool m_isCollection = false;
};

class RecordingArticlePane : public FeedsBrowserArticlePane {
  public:
    explicit RecordingArticlePane(QStringList& log) : m_log(log) {}
    ~RecordingArticlePane() override { delete m_view.data(); }
    QWidget* view() override { return m_view; }
    FeedItemArticlePtr article() const override { return m_article; }
    void setArticle(const FeedItemArticlePtr& article) override {
        // A null article is logged as "none", the same text describe() uses for a null feed.
        m_log << "pane.setArticle " + (article ? article->entry()->title() : QStringLiteral("none"));
        m_article = article;
    }
    void articleDidSet() override { m_log << "pane.articleDidSet"; }
    void openArticleInWebBrowser() override { m_log << "pane.openArticleInWebBrowser"; }

  private:
    QStringList& m_log;
    QPointer<QWidget> m_view = new QWidget;
    FeedItemArticlePtr m_article;
};

} // namespace browsertest
