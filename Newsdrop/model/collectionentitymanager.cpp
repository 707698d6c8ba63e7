#include "model/collectionentitymanager.h"

#include "model/feedsmanager.h"
#include "model/preferencekeys.h"
#include "platform/userdefaults.h"
#include "platform/mainqueue.h"

CollectionEntityManager::CollectionEntityManager(const FeedsManager& feedsManager,
                                                 const SavedArticlesManager& savedArticlesManager,
                                                 const platform::UserDefaults& defaults,
                                                 platform::NotificationCenter* center,
                                                 TodayCollectionEntity::Clock clock)
    : m_feedsManager(feedsManager), m_defaults(defaults),
      m_today(TodayCollectionEntity::make(feedsManager, std::move(clock))),
      m_unread(UnreadArticlesCollectionEntity::make(feedsManager)),
      m_saved(SavedArticlesCollectionEntity::make(savedArticlesManager, center)) {}

void CollectionEntityManager::updateCollections() {
    platform::assertMainThread();
    namespace k = preferencekeys;
    if (m_defaults.boolForKey(k::showTodayCollectionInMenu) ||
        m_defaults.boolForKey(k::showTodayCollectionInFeedsBrowser))
        m_today->reload();
    if (m_defaults.boolForKey(k::showUnreadCollectionInMenu) ||
        m_defaults.boolForKey(k::showUnreadCollectionInFeedsBrowser))
        m_unread->reload();
    if (m_defaults.boolForKey(k::showSavedArticlesCollectionInMenu) ||
        m_defaults.boolForKey(k::showSavedArticlesCollectionInFeedsBrowser))
        m_saved->reload();
    m_feedsManager.noteCollectionsReloaded();
}
