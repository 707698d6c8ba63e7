#pragma once

#include <QString>
#include <vector>

#include "model/feeditemarticle.h"
#include "model/feedsession.h"
#include "platform/status.h"

// The articles the user keeps apart from their feeds, oldest first, and the file
// "Saved Articles.newsdrop" in the library folder that holds them between runs. No
// two saved articles have the same entry key. Failures are printed, never shown.
// Main thread only.
class SavedArticlesManager {
  public:
    // `sessionFactory` makes the sessions of the subscriptions decoded with articles.
    explicit SavedArticlesManager(QString libraryFolder, FeedSessionFactory sessionFactory = {});
    virtual ~SavedArticlesManager() = default;
    SavedArticlesManager(const SavedArticlesManager&) = delete;
    SavedArticlesManager& operator=(const SavedArticlesManager&) = delete;

    [[nodiscard]] const std::vector<FeedItemArticlePtr>& savedArticles() const { return m_savedArticles; }
    void setSavedArticles(std::vector<FeedItemArticlePtr> articles) { m_savedArticles = std::move(articles); }
    [[nodiscard]] QString filePath() const;

    // Appends the file's articles to the list. A restored article is unread, dated
    // now, and keeps identifier, title, content, links and enclosures.
    virtual void load();
    // Writes the list atomically when it differs from what the file holds. A file that
    // could not be read at load is first kept aside under a backup name; until then, or
    // when nothing was loaded, an empty list writes nothing. A failure is printed and
    // comes back.
    virtual platform::Status save();
    // Appends and saves, unless an article with the same key is saved already.
    void saveArticle(const FeedItemArticlePtr& article);
    // Removes the first article with the same key and saves; nothing when none.
    void unsaveArticle(const FeedItemArticlePtr& article);

  private:
    enum class FileState { notLoaded, loaded, unreadable };

    QString m_libraryFolder;
    FeedSessionFactory m_sessionFactory;
    std::vector<FeedItemArticlePtr> m_savedArticles;
    FileState m_fileState = FileState::notLoaded;
    // Size and hash of what the file holds since the last load or write; size -1: unknown.
    qsizetype m_fileSize = -1;
    size_t m_fileHash = 0;
};
