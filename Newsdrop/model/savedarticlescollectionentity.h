#pragma once

#include "model/collectionentity.h"
#include "model/feeditemarticle.h"
#include "platform/notificationcenter.h"

class SavedArticlesManager;

// The saved articles, in their order. Reloads itself whenever an article is saved or
// unsaved, whether or not it is shown.
class SavedArticlesCollectionEntity : public CollectionEntity<FeedItemArticle> {
  public:
    // Made filled and observing `center` (none: the default centre).
    [[nodiscard]] static std::shared_ptr<SavedArticlesCollectionEntity>
    make(const SavedArticlesManager& savedArticlesManager, platform::NotificationCenter* center = nullptr);
    explicit SavedArticlesCollectionEntity(const SavedArticlesManager& savedArticlesManager);

    void reload() override;
    void didUpdateSavedArticles();

  private:
    const SavedArticlesManager& m_savedArticlesManager;
    platform::NotificationCenter::Observation m_didSave;
    platform::NotificationCenter::Observation m_didUnsave;
};
