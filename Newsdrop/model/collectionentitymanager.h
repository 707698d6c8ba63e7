#pragma once

#include <memory>

#include "model/savedarticlescollectionentity.h"
#include "model/todaycollectionentity.h"
#include "model/unreadarticlescollectionentity.h"

class FeedsManager;
class SavedArticlesManager;

namespace platform {
class NotificationCenter;
class UserDefaults;
} // namespace platform

// The three built-in collections, made (and filled) in the order Today, Unread
// Articles, Saved Articles. Main thread only.
class CollectionEntityManager {
  public:
    // `center` and `clock` default to the program's own.
    CollectionEntityManager(const FeedsManager& feedsManager,
                            const SavedArticlesManager& savedArticlesManager,
                            const platform::UserDefaults& defaults,
                            platform::NotificationCenter* center = nullptr,
                            TodayCollectionEntity::Clock clock = {});

    [[nodiscard]] const std::shared_ptr<TodayCollectionEntity>& todayCollectionEntity() const {
        return m_today;
    }
    [[nodiscard]] const std::shared_ptr<UnreadArticlesCollectionEntity>&
    unreadArticlesCollectionEntity() const {
        return m_unread;
    }
    [[nodiscard]] const std::shared_ptr<SavedArticlesCollectionEntity>&
    savedArticlesCollectionEntity() const {
        return m_saved;
    }

    // Reloads each collection that the menu or the feeds browser shows, by the
    // preferences at the moment of the call; the others keep their content. The
    // library's observers hear of it (FeedTreeObserver::collectionsWereReloaded).
    virtual void updateCollections();
    // The same after a change of only `items` (their articles or read states): the
    // shown collections take those subscriptions' articles in place of theirs.
    virtual void updateCollections(const std::vector<FeedItemPtr>& items);
    virtual ~CollectionEntityManager() = default;

  private:
    template <typename Reload> void reloadShown(Reload reload);

    const FeedsManager& m_feedsManager;
    const platform::UserDefaults& m_defaults;
    std::shared_ptr<TodayCollectionEntity> m_today;
    std::shared_ptr<UnreadArticlesCollectionEntity> m_unread;
    std::shared_ptr<SavedArticlesCollectionEntity> m_saved;
};
