// newsdrop-ui browser: the feeds browser over a library folder, its models as text.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

#include "browser/articles/feedarticlestablemodel.h"
#include "browser/articles/feedsbrowserfeedarticlesviewcontroller.h"
#include "browser/feeds/feedsbrowserfactory.h"
#include "browser/feeds/feedsbrowserfeedsviewcontroller.h"
#include "browser/feeds/feedsoutlineviewdatacontroller.h"
#include "loadedlibrary.h"
#include "model/collectionentitymanager.h"
#include "model/preferences.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"
#include "sidebartext.h"
#include "uicommand.h"

namespace {

// One line per article: "*" for the unread mark, the title, "[saved]" for the saved mark.
void printArticles(const FeedArticlesTableModel& model) {
    // Unread comes from the status column and saved from the name column, so an unread saved
    // article prints as "* Title [saved]".
    for (int row = 0; row < model.rowCount(); ++row) {
        const auto cell = [&](int column, int role) { return model.data(model.index(row, column), role); };
        const bool unread =
            cell(FeedArticlesTableModel::statusColumn, FeedArticlesTableModel::UnreadMarkRole).toBool();
        const bool saved =
            cell(FeedArticlesTableModel::nameColumn, FeedArticlesTableModel::SavedRole).toBool();
        std::printf("%s%s%s\n", unread ? "* " : "  ",
                    qPrintable(cell(FeedArticlesTableModel::nameColumn, Qt::DisplayRole).toString()),
                    saved ? " [saved]" : "");
    }
}

// Opens the feeds browser over a library folder loaded read-only and prints the window title, the
// sidebar rows and the article list as text. --select and --search are applied before printing,
// and --shot saves a screenshot afterwards.
int run(const QStringList& arguments) {
    QStringList rest = arguments;
    const QString select = takeOption(rest, QStringLiteral("--select"));
    const QString search = takeOption(rest, QStringLiteral("--search"));
    const QString shot = takeOption(rest, QStringLiteral("--shot"));
    if (rest.size() != 1) {
        std::fputs("usage: newsdrop-ui browser LIBDIR [--select NAME] [--search TEXT] [--shot OUT.png]\n",
                   stderr);
        return 2;
    }
    const QString folder = QDir(rest.first()).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "newsdrop-ui: %s is no folder\n", qPrintable(folder));
        return 2;
    }
    LoadedLibrary library(folder, LoadedLibrary::Access::readOnly);
    // Parses the stored feed texts, so the browser has articles to list without fetching anything.
    library.parseStoredFeedTexts();
    // The window's size and dividers go to a store of its own, not the user's.
    QTemporaryDir settingsFolder;
    platform::UserDefaults defaults(settingsFolder.filePath(QStringLiteral("newsdrop-ui.conf")));
    // Defaults are registered into the temporary store, so the browser sees the program's default
    // preferences.
    model::registerDefaultPreferences(defaults);
    CollectionEntityManager collections(library.feedsManager, library.savedArticlesManager, defaults);
    // Collections are brought up to date before the browser is made from them.
    collections.updateCollections();
    const std::unique_ptr<FeedsBrowserWindowController> window =
        makeFeedsBrowser({library.feedsManager,
                          library.savedArticlesManager,
                          collections,
                          defaults,
                          platform::NotificationCenter::defaultCenter(),
                          {},
                          {},
                          {},
                          {}});
    window->showWindow();

    if (!select.isEmpty()) {
        const FeedPtr feed = feedNamed(library.feedsManager.feeds(), select);
        // An unknown name fails with 1 after the window has already been shown.
        if (!feed) {
            std::fprintf(stderr, "newsdrop-ui: no feed named %s\n", qPrintable(select));
            return 1;
        }
        window->showFeed(feed);
    }
    if (!search.isEmpty())
        window->searchField().setText(search);
    // Lets the selection and the search text reach the models before they are printed.
    QApplication::processEvents();

    std::printf("title: %s\nsidebar:\n", qPrintable(window->windowTitle()));
    // The sidebar and the article list are printed only when the controllers are of these concrete
    // types; otherwise the heading stands alone.
    if (auto* sidebar = dynamic_cast<FeedsBrowserFeedsViewController*>(&window->feedsViewController()))
        printSidebarRows(sidebar->dataController(), {}, 1);
    std::printf("articles:\n");
    if (auto* list =
            dynamic_cast<FeedsBrowserFeedArticlesViewController*>(&window->feedArticlesViewController()))
        printArticles(*list->tableModel());
    std::fflush(stdout);

    if (!shot.isEmpty()) {
        // Let the window reach the screen before it is grabbed.
        for (int round = 0; round < 10; ++round)
            QApplication::processEvents();
        if (!saveScreenshot(*window, shot))
            return 1;
    }
    return 0;
}

const bool registered =
    registerUiCommand({"browser", "LIBDIR [--select NAME] [--search TEXT] [--shot OUT.png]", &run, nullptr});

} // namespace
