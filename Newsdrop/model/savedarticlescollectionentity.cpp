/*
 * Presents the saved articles as a collection that refills itself from the manager. make builds
 * it, fills it from the manager's current list, then observes the save and unsave notifications of
 * the given or default centre; each of these reloads the whole list.
 */
#include "model/savedarticlescollectionentity.h"

#include <QCoreApplication>

#include "model/savedarticlesmanager.h"
#include "platform/mainqueue.h"
#include "model/notificationnames.h"

std::shared_ptr<SavedArticlesCollectionEntity>
SavedArticlesCollectionEntity::make(const SavedArticlesManager& savedArticlesManager,
                                    platform::NotificationCenter* center) {
    auto collection = std::make_shared<SavedArticlesCollectionEntity>(savedArticlesManager);
    // Filled before observing, so the list is current even if no save or unsave is ever posted.
    collection->reload();
    auto& notifications = center ? *center : platform::NotificationCenter::defaultCenter();
    // The observations live in the collection, so they end with it.
    auto* raw = collection.get();
    collection->m_didSave = notifications.addObserver(notificationnames::articlesDidSaveArticle, nullptr,
                                                      [raw](const auto&) { raw->didUpdateSavedArticles(); });
    collection->m_didUnsave =
        notifications.addObserver(notificationnames::articlesDidUnsaveArticle, nullptr,
                                  [raw](const auto&) { raw->didUpdateSavedArticles(); });
    return collection;
}

SavedArticlesCollectionEntity::SavedArticlesCollectionEntity(const SavedArticlesManager& savedArticlesManager)
    : CollectionEntity(QCoreApplication::translate("CollectionEntity", "Saved Articles"), false, {}),
      m_savedArticlesManager(savedArticlesManager) {}

void SavedArticlesCollectionEntity::reload() {
    platform::assertMainThread();
    setEntities(m_savedArticlesManager.savedArticles());
}

void SavedArticlesCollectionEntity::didUpdateSavedArticles() {
    // The notification's contents are not used: any save or unsave replaces the whole list with
    // the manager's.
    reload();
}
