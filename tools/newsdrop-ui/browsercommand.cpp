// newsdrop-ui browser: the feeds browser over a library folder, its models as text.
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

#include "browser/articles/feedarticlestablemodel.h"
#include "browser/feeds/feedsbrowserfactory.h"
#include "loadedlibrary.h"
#include "model/collectionentitymanager.h"
#include "model/feedgroup.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"
#include "uicommand.h"

namespace {

FeedPtr feedNamed(const std::vector<FeedPtr>& feeds, const QString& name) {
    for (const FeedPtr& feed : feeds) {
        if (feed->name() == name)
            return feed;
        if (const auto group = std::dynamic_pointer_cast<FeedGroup>(feed)) {
            if (FeedPtr found = feedNamed(group->feeds(), name))
                return found;
        }
    }
    return nullptr;
}

void printRows(QTextStream& out, const QAbstractItemModel& model, const QModelIndex& parent, int depth) {
    for (int row = 0; row < model.rowCount(parent); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(parent); ++column)
            cells << model.data(model.index(row, column, parent), Qt::DisplayRole).toString();
        while (cells.size() > 1 && cells.last().isEmpty())
            cells.removeLast();
        out << QString(depth * 2, QLatin1Char(' ')) << cells.join(QLatin1String(" | ")) << '\n';
        printRows(out, model, model.index(row, 0, parent), depth + 1);
    }
}

// One line per article: "*" for the unread mark, the title, "[saved]" for the saved mark.
void printArticles(QTextStream& out, const FeedArticlesTableModel& model) {
    for (int row = 0; row < model.rowCount(); ++row) {
        const auto cell = [&](int column, int role) { return model.data(model.index(row, column), role); };
        out << (cell(FeedArticlesTableModel::statusColumn, FeedArticlesTableModel::UnreadMarkRole).toBool()
                    ? "* "
                    : "  ")
            << cell(FeedArticlesTableModel::nameColumn, Qt::DisplayRole).toString()
            << (cell(FeedArticlesTableModel::nameColumn, FeedArticlesTableModel::SavedRole).toBool()
                    ? QStringLiteral(" [saved]")
                    : QString())
            << '\n';
    }
}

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
    library.parseStoredFeedTexts();
    // The window's size and dividers go to a store of its own, not the user's.
    QTemporaryDir settingsFolder;
    platform::UserDefaults defaults(settingsFolder.filePath(QStringLiteral("newsdrop-ui.conf")));
    CollectionEntityManager collections(library.feedsManager, library.savedArticlesManager, defaults);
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
        if (!feed) {
            std::fprintf(stderr, "newsdrop-ui: no feed named %s\n", qPrintable(select));
            return 1;
        }
        window->showFeed(feed);
    }
    if (!search.isEmpty())
        window->searchField().setText(search);
    QApplication::processEvents();

    QTextStream out(stdout);
    out << "title: " << window->windowTitle() << '\n' << "sidebar:\n";
    const auto* outline = qobject_cast<QAbstractItemView*>(window->feedsViewController().view());
    if (!outline)
        outline = window->feedsViewController().view()->findChild<QAbstractItemView*>();
    if (outline && outline->model())
        printRows(out, *outline->model(), {}, 1);
    out << "articles:\n";
    const auto* list = window->feedArticlesViewController().view()->findChild<QAbstractItemView*>();
    if (!list)
        list = qobject_cast<QAbstractItemView*>(window->feedArticlesViewController().view());
    if (const auto* model = list ? qobject_cast<const FeedArticlesTableModel*>(list->model()) : nullptr)
        printArticles(out, *model);
    out.flush();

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
