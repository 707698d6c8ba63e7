#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <vector>

#include "model/feed.h"
#include "model/feedsession.h"

class FeedsManager;

// The OPML panels: importing a file into the library, exporting the library to one.
// Neither runs a nested event loop: each panel opens window-modal on the active window
// (or alone) and finishes in its completion, so both calls return at once.
class OPMLPanels : public QObject {
    Q_OBJECT
  public:
    // `saveLibrary` runs after an import changed the library.
    OPMLPanels(FeedsManager& feedsManager, FeedSessionFactory sessionFactory,
               std::function<void()> saveLibrary, QObject* parent = nullptr);

    void showImportFromOPML();
    void showExportToOPML();

  private:
    void showOPMLOpenPanel(bool replace);
    // What the import panel's file gave: appended, or in place of the library when it
    // gave anything at all; then saved.
    void importFeedsFromPanel(const std::vector<FeedPtr>& feeds, const QStringList& failures, bool replace);

    FeedsManager& m_feedsManager;
    FeedSessionFactory m_sessionFactory;
    std::function<void()> m_saveLibrary;
};
