#pragma once

#include <QString>
#include <memory>

#include "model/feedsession.h"

class FeedsManager;
class LibrarySaveScheduler;
class LibraryStorage;
class SavedArticlesManager;

// The library's and the saved articles' files in the library folder: read once at the
// start, then written a few seconds after each change of the library and at quit and
// logout. Main thread only.
class LibraryPersistence {
  public:
    LibraryPersistence(QString libraryFolder, FeedsManager& feedsManager, SavedArticlesManager& savedArticles,
                       FeedSessionFactory sessionFactory);
    ~LibraryPersistence();
    LibraryPersistence(const LibraryPersistence&) = delete;
    LibraryPersistence& operator=(const LibraryPersistence&) = delete;

    void createLibraryFolders();
    // From then on every change the library announces is on disk a few seconds later.
    void loadLibrary();
    void loadSavedArticles();
    // False when something could not be written (the failure is printed). Before the
    // load (a quit or logout during the first-run splash or question) the lists in
    // memory are not the user's: writing them would replace the files, so nothing is.
    bool saveLibrary();
    bool saveSavedArticles();
    // Deletes every file of the Data, Caches and Images folders; the library in memory
    // stays and is written whole by the next save.
    void removeAllItemFiles();

  private:
    QString m_libraryFolder;
    FeedsManager& m_feedsManager;
    SavedArticlesManager& m_savedArticles;
    std::unique_ptr<LibraryStorage> m_storage;
    // Made by the load, so none before it; after the storage: it goes first.
    std::unique_ptr<LibrarySaveScheduler> m_saver;
    bool m_areSavedArticlesLoaded = false;
};
