/*
 * Owns the Today, Unread and Saved Articles collections and refreshes the ones the preferences
 * show. Both updateCollections overloads go through reloadShown. It checks a menu key and a
 * feeds-browser key per collection and applies the given action to each collection that either key
 * shows. It then tells the feeds manager, even when no collection was reloaded.
 */
#include "model/collectionentitymanager.h"

#include "model/feedsmanager.h"
#include "model/preferencekeys.h"
#include "platform/userdefaults.h"
#include "platform/mainqueue.h"

#include <type_traits>

CollectionEntityManager::CollectionEntityManager(const FeedsManager& feedsManager,
                                                 const SavedArticlesManager& savedArticlesManager,
                                                 const platform::UserDefaults& defaults,
                                                 platform::NotificationCenter* center,
                                                 TodayCollectionEntity::Clock clock)
    : m_feedsManager(feedsManager), m_defaults(defaults),
      m_today(TodayCollectionEntity::make(feedsManager, std::move(clock))),
      m_unread(UnreadArticlesCollectionEntity::make(feedsManager)),
      m_saved(SavedArticlesCollectionEntity::make(savedArticlesManager, center)) {}

// Preferences are read anew on every call, so turning one on takes effect at the next update
// without a restart. A hidden collection keeps its old snapshot.
template <typename Reload> void CollectionEntityManager::reloadShown(Reload reload) {
    platform::assertMainThread();
    namespace k = preferencekeys;
    if (m_defaults.boolForKey(k::showTodayCollectionInMenu) ||
        m_defaults.boolForKey(k::showTodayCollectionInFeedsBrowser))
        reload(*m_today);
    if (m_defaults.boolForKey(k::showUnreadCollectionInMenu) ||
        m_defaults.boolForKey(k::showUnreadCollectionInFeedsBrowser))
        reload(*m_unread);
    if (m_defaults.boolForKey(k::showSavedArticlesCollectionInMenu) ||
        m_defaults.boolForKey(k::showSavedArticlesCollectionInFeedsBrowser))
        reload(*m_saved);
    // The notification is sent even when every collection is hidden and nothing reloaded.
    m_feedsManager.noteCollectionsReloaded();
}

void CollectionEntityManager::updateCollections() {
    reloadShown([](auto& collection) { collection.reload(); });
}

void CollectionEntityManager::updateCollections(const std::vector<FeedItemPtr>& items) {
    reloadShown([&items](auto& collection) {
        using Collection = std::decay_t<decltype(collection)>;
        // `if constexpr` picks the call per collection type at compile time, because the generic
        // lambda is instantiated once for each type.
        if constexpr (std::is_same_v<Collection, UnreadArticlesCollectionEntity>) {
            // When the in-place update reports false, a full reload rebuilds the Unread collection
            // instead.
            if (!collection.update(items))
                collection.reload();
        } else if constexpr (std::is_same_v<Collection, TodayCollectionEntity>) {
            // Today's update result is not checked, so no fallback reload happens here.
            collection.update(items);
        } else {
            collection.reload(); // a list of its own, not a walk of the library
        }
    });
}
