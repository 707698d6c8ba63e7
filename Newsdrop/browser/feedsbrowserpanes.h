#pragma once

#include <utility>
#include <vector>

#include "model/feed.h"
#include "model/feeditem.h"
#include "model/feeditemarticle.h"

class QWidget;

// The feeds browser's panes talk to each other only through its window controller:
// each pane sends what the user chose to a `FeedsBrowserResponder`, and the window
// controller updates the other panes through these interfaces. Main thread only.

// What the panes send up: the window controller answers.
class FeedsBrowserResponder {
  public:
    virtual ~FeedsBrowserResponder() = default;
    // A feed (a subscription, group or separator) was chosen; null for none.
    virtual void showFeed(const FeedPtr& feed) = 0;
    // A collection row was chosen, or the shown feed was removed.
    virtual void showCollectionArticles(const std::vector<FeedItemArticlePtr>& articles) = 0;
    // The Saved Articles row was chosen: its articles belong to the saved-articles store,
    // so they stay listed when their subscription leaves the library.
    virtual void showSavedArticles(const std::vector<FeedItemArticlePtr>& articles) {
        showCollectionArticles(articles);
    }
    // An article was chosen in the list; null for none.
    virtual void showArticle(const FeedItemArticlePtr& article) = 0;
    // The user asked to open the article (Return, Space, a double click in the list).
    virtual void openArticle(const FeedItemArticlePtr& article) { (void)article; }
};

// The sidebar of collections and feeds.
class FeedsBrowserSidebarPane {
  public:
    virtual ~FeedsBrowserSidebarPane() = default;
    [[nodiscard]] virtual QWidget* view() = 0;
    [[nodiscard]] virtual FeedPtr selectedFeed() const = 0;
    // Selects (and reveals) the feed's row when it differs from the current one.
    virtual void setSelectedFeed(const FeedPtr& feed) = 0;
    // Removes the feed from the library at once, without asking.
    virtual void removeFeed(const FeedPtr& feed) = 0;
    // Asks whether to delete the feed, naming it, and removes it on yes.
    virtual void confirmRemoval(const FeedPtr& feed) = 0;
    // Redraws the subscription's row, its groups and the collections.
    virtual void reloadFeedItems(const FeedItemPtr& item) = 0;
};

// The article list.
class FeedsBrowserArticleListPane {
  public:
    virtual ~FeedsBrowserArticleListPane() = default;
    [[nodiscard]] virtual QWidget* view() = 0;
    [[nodiscard]] virtual bool isCollection() const = 0;
    virtual void setIsCollection(bool isCollection) = 0;
    // Shows or hides the source column after `isCollection` changed.
    virtual void updateColumns() = 0;
    [[nodiscard]] virtual const std::vector<FeedItemArticlePtr>& feedItemArticles() const = 0;
    virtual void setFeedItemArticles(std::vector<FeedItemArticlePtr> articles) = 0;
    // New rows for the same source (a parse replaced its articles); the selected
    // article stays selected when the new rows hold its key.
    virtual void replaceFeedItemArticles(std::vector<FeedItemArticlePtr> articles) {
        setFeedItemArticles(std::move(articles));
        reloadData();
    }
    virtual void reloadData() = 0;
};

// The article pane.
class FeedsBrowserArticlePane {
  public:
    virtual ~FeedsBrowserArticlePane() = default;
    [[nodiscard]] virtual QWidget* view() = 0;
    [[nodiscard]] virtual FeedItemArticlePtr article() const = 0;
    virtual void setArticle(const FeedItemArticlePtr& article) = 0;
    // Shows what `article` now holds: the article's page, or an empty pane.
    virtual void articleDidSet() = 0;
    // Hands the article's link to the default web browser; a pane without one does nothing.
    virtual void openArticleInWebBrowser() {}
};
