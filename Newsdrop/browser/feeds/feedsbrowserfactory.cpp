/*
 * Builds the feeds browser window controller from the caller's services. The window's environment
 * passes the shared services through and adds three factories, one each for the sidebar, the
 * article list and the article pane. The window calls each factory with itself as the responder.
 * The pane factory uses the caller's makeArticlePane when one is set and otherwise gives an empty
 * pane.
 */
#include "browser/feeds/feedsbrowserfactory.h"

#include "browser/articles/feedsbrowserfeedarticlesviewcontroller.h"
#include "browser/feeds/blankarticlepane.h"
#include "browser/feeds/feedsbrowserfeedsviewcontroller.h"

std::unique_ptr<FeedsBrowserWindowController> makeFeedsBrowser(const FeedsBrowserServices& services) {
    FeedsBrowserWindowController::Environment environment{
        services.feedsManager,
        services.defaults,
        services.notificationCenter,
        services.performAddMenuItem,
        [services](FeedsBrowserResponder& responder) {
            // Each lambda captures the services struct by value, so it does not depend on the
            // caller's struct staying alive. The managers in it are held by reference, not copied,
            // and must outlive the window.
            return std::make_unique<FeedsBrowserFeedsViewController>(
                FeedsBrowserFeedsViewController::Environment{
                    services.feedsManager, services.collectionEntityManager, services.defaults,
                    services.notificationCenter, services.requestMenuUpdate, services.showNewFeedItemWindow,
                    services.showNewFeedGroupWindow},
                responder);
        },
        [services](FeedsBrowserResponder& responder) {
            return std::make_unique<FeedsBrowserFeedArticlesViewController>(
                FeedsBrowserFeedArticlesViewController::Environment{
                    services.feedsManager, services.savedArticlesManager, services.notificationCenter},
                responder);
        },
        [services](FeedsBrowserResponder&) -> std::unique_ptr<FeedsBrowserArticlePane> {
            // An empty makeArticlePane function, which is the default, gives the blank pane. A set
            // function's result is returned as it is.
            if (services.makeArticlePane)
                return services.makeArticlePane();
            return std::make_unique<BlankArticlePane>();
        },
    };
    return std::make_unique<FeedsBrowserWindowController>(std::move(environment));
}
