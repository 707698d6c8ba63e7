#pragma once

#include <functional>
#include <vector>

#include "ui/uisyncdispatcher.h"

class CollectionEntityManager;
class FeedEventNotifier;
class MenuExtraManager;

// What the screen does when the library changes, as the sync dispatcher asks it: the
// collections reload, the menu follows, new articles and failures reach the notifier.
// The shared dispatcher reports here for this object's lifetime. Main thread only.
class DispatcherShell : public UISyncDispatcher::Shell {
  public:
    // The collections and the menu are asked for at each change, so that they can be
    // made on first use.
    DispatcherShell(std::function<CollectionEntityManager&()> collections,
                    std::function<MenuExtraManager&()> menu, FeedEventNotifier& notifier);
    ~DispatcherShell() override;
    DispatcherShell(const DispatcherShell&) = delete;
    DispatcherShell& operator=(const DispatcherShell&) = delete;

    void updateCollections() override;
    void requestMenuUpdate() override;
    void updateCollections(const std::vector<FeedItemPtr>& items) override;
    void requestMenuUpdate(const std::vector<FeedItemPtr>& items) override;
    void notifyNewArticles(const FeedItemPtr& item, const std::vector<FeedItemArticlePtr>& articles) override;
    void notifyError(const FeedItemPtr& item) override;

  private:
    std::function<CollectionEntityManager&()> m_collections;
    std::function<MenuExtraManager&()> m_menu;
    FeedEventNotifier& m_notifier;
};
