/*
 * Builds the environment the status menu uses to reach the application through its AppDelegate. It
 * supplies the feeds manager, defaults, status item and badge, and the actions responder. It also
 * supplies callbacks for the collections, the article preview, saving, quitting and the about box.
 * The callbacks capture a raw pointer to the delegate, so the delegate must outlive the
 * environment and every copy of its callbacks.
 */
#include "app/menushell.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "app/actions/applicationactions.h"
#include "app/appdelegate.h"
#include "app/statusmenu/statusitem.h"
#include "app/storyboardregistry.h"
#include "buildconfig.h"
#include "model/collectionentitymanager.h"

namespace {
// The three callbacks share ownership of the collection entity, so it stays alive as long as the
// returned MenuCollection does. The count comes from a fresh entities() call each time.
template <typename Collection> MenuCollection menuCollection(const std::shared_ptr<Collection>& collection) {
    return MenuCollection{[collection] { return collection->entities(); },
                          [collection] { collection->reload(); },
                          [collection] { return collection->entities().size(); }};
}
} // namespace

MenuExtraManager::Environment makeMenuEnvironment(AppDelegate& delegate,
                                                  std::unique_ptr<StatusItem> statusItem,
                                                  platform::LauncherBadge* launcherBadge) {
    AppDelegate* app = &delegate;
    MenuExtraManager::Environment environment{delegate.feedsManager(), delegate.defaults(),
                                              std::move(statusItem)};
    environment.launcherBadge = launcherBadge;
    environment.responder = &delegate.actions();
    environment.articlePreview = [] { return storyboard::sharedArticlePreviewViewController(); };
    // The collection is looked up when the callback runs, not here, so the collection manager is
    // reached only once the menu asks for it.
    environment.todayCollection = [app] {
        return menuCollection(app->collectionEntityManager().todayCollectionEntity());
    };
    environment.unreadCollection = [app] {
        return menuCollection(app->collectionEntityManager().unreadArticlesCollectionEntity());
    };
    environment.savedCollection = [app] {
        return menuCollection(app->collectionEntityManager().savedArticlesCollectionEntity());
    };
    environment.saveLibrary = [app] { app->saveLibrary(); };
    environment.terminate = [] { QCoreApplication::quit(); };
    // The box has no parent and deletes itself when closed, so each call opens a separate new
    // window.
    environment.showAboutPanel = [] {
        auto* about =
            new QMessageBox(QMessageBox::Information, QStringLiteral("About Newsdrop"),
                            QStringLiteral("Newsdrop %1").arg(QString::fromUtf8(buildconfig::version)));
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->show();
        about->raise();
        about->activateWindow();
    };
    return environment;
}
