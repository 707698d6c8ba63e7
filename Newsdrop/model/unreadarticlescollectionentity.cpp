#include "model/unreadarticlescollectionentity.h"

#include <QCoreApplication>

#include "model/feedsmanager.h"
#include "platform/mainqueue.h"

std::shared_ptr<UnreadArticlesCollectionEntity>
UnreadArticlesCollectionEntity::make(const FeedsManager& feedsManager) {
    auto collection = std::make_shared<UnreadArticlesCollectionEntity>(feedsManager);
    collection->reload();
    return collection;
}

UnreadArticlesCollectionEntity::UnreadArticlesCollectionEntity(const FeedsManager& feedsManager)
    : CollectionEntity(QCoreApplication::translate("CollectionEntity", "Unread Articles"), false, {}),
      m_feedsManager(feedsManager) {}

void UnreadArticlesCollectionEntity::reload() {
    platform::assertMainThread();
    setEntities(m_feedsManager.articles(ArticleStateFilter::unread));
}
