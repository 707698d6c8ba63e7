#pragma once

#include <QPointer>
#include <QWidget>

#include "browser/feedsbrowserpanes.h"

// A stand-in sidebar that lists nothing and removes nothing; it only keeps the feed it
// was given. It holds the first place of the browser until the outline is wired in.
class BlankSidebarPane : public FeedsBrowserSidebarPane {
  public:
    BlankSidebarPane() : m_view(new QWidget) {}
    ~BlankSidebarPane() override { delete m_view.data(); }
    BlankSidebarPane(const BlankSidebarPane&) = delete;
    BlankSidebarPane& operator=(const BlankSidebarPane&) = delete;

    [[nodiscard]] QWidget* view() override { return m_view; }
    [[nodiscard]] FeedPtr selectedFeed() const override { return m_selectedFeed.lock(); }
    void setSelectedFeed(const FeedPtr& feed) override { m_selectedFeed = feed; }
    void removeFeed(const FeedPtr&) override {}
    void reloadFeedItems(const FeedItemPtr&) override {}

  private:
    QPointer<QWidget> m_view;
    std::weak_ptr<Feed> m_selectedFeed;
};
