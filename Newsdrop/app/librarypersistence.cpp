/*
 * Ties the library storage, the save scheduler and the saved-articles manager to one library
 * folder. Storage exists from construction. The save scheduler exists only after loadLibrary.
 * Saved articles count as loaded only after loadSavedArticles. The two save methods check exactly
 * these conditions before writing anything.
 */
#include "app/librarypersistence.h"

#include "model/libraryhelper.h"
#include "model/librarysavescheduler.h"
#include "model/librarystorage.h"
#include "model/savedarticlesmanager.h"

LibraryPersistence::LibraryPersistence(QString libraryFolder, FeedsManager& feedsManager,
                                       SavedArticlesManager& savedArticles, FeedSessionFactory sessionFactory)
    : m_libraryFolder(std::move(libraryFolder)), m_feedsManager(feedsManager), m_savedArticles(savedArticles),
      m_storage(std::make_unique<LibraryStorage>(m_libraryFolder, std::move(sessionFactory))) {}

LibraryPersistence::~LibraryPersistence() = default;

void LibraryPersistence::createLibraryFolders() {
    model::createLibraryFolders(m_libraryFolder);
}

void LibraryPersistence::loadLibrary() {
    m_storage->load(m_feedsManager, LibraryStorage::ItemFilesLoad::inBackground);
    m_saver = std::make_unique<LibrarySaveScheduler>(m_feedsManager, *m_storage);
}

void LibraryPersistence::loadSavedArticles() {
    m_savedArticles.load();
    m_areSavedArticlesLoaded = true;
}

bool LibraryPersistence::saveLibrary() {
    // Without a scheduler, saveNow is never reached and the result is true.
    return !m_saver || m_saver->saveNow().ok();
}

bool LibraryPersistence::saveSavedArticles() {
    return !m_areSavedArticlesLoaded || m_savedArticles.save().ok();
}

void LibraryPersistence::removeAllItemFiles() {
    m_storage->removeItemFiles(nullptr);
}
