#pragma once

#include <memory>

#include "model/feed.h"

class QAction;

// The toolbar's remove button: enabled exactly while a feed is shown. The window sets
// the feed and validates whenever the shown feed changes.
class RemoveFeedToolbarItem {
  public:
    explicit RemoveFeedToolbarItem(QAction& action) : m_action(action) {}

    [[nodiscard]] FeedPtr selectedFeed() const { return m_selectedFeed.lock(); }
    void setSelectedFeed(const FeedPtr& feed) { m_selectedFeed = feed; }
    void validate();
    [[nodiscard]] QAction& action() const { return m_action; }

  private:
    QAction& m_action;
    std::weak_ptr<Feed> m_selectedFeed;
};
