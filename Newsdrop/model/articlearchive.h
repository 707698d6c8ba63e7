#pragma once

#include <QStringList>
#include <memory>

#include "model/feeditemarticle.h"
#include "model/feedsession.h"
#include "platform/archive/keyedarchivable.h"
#include "platform/archive/keyedarchiveclasses.h"

// How a saved article is recorded in a keyed archive. FeedItemArticle knows nothing of
// archives, so a record wraps one article; its subscription is archived as itself, so
// one subscription shared by several articles is one object in the archive.
namespace articlearchive {

inline const QString articleClass = QStringLiteral("Newsdrop.FeedItemArticle");

class ArchivedArticle : public platform::KeyedArchivable {
  public:
    explicit ArchivedArticle(FeedItemArticlePtr article);

    [[nodiscard]] const FeedItemArticlePtr& article() const { return m_article; }
    [[nodiscard]] QStringList archiveClassNames() const override;
    // "id", "title", "contentRaw" and "contentMIME" (with content only), "links",
    // "enclosures", and "parentFeedItem" while the subscription exists.
    void encodeWithArchiver(platform::KeyedArchiver& archiver) const override;

  private:
    FeedItemArticlePtr m_article;
};

// The library's node classes and the article class, also under its plain name
// "FeedItemArticle". Decoded subscriptions get sessions from `sessionFactory`.
[[nodiscard]] platform::KeyedArchiveClasses savedArticlesClasses(FeedSessionFactory sessionFactory = {});
// What the saved-articles file's root may be.
[[nodiscard]] QStringList savedArticlesRootClasses();

} // namespace articlearchive
