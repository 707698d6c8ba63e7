/*
 * Forwards the shared UI sync dispatcher's shell calls to the collections, the menu and the feed
 * notifier. The constructor registers this object with the dispatcher. The collection and menu
 * getters are called again on every forward and never cached.
 */
#include "app/dispatchershell.h"

#include "app/notifier/feedeventnotifier.h"
#include "app/statusmenu/menuextramanager.h"
#include "model/collectionentitymanager.h"

DispatcherShell::DispatcherShell(std::function<CollectionEntityManager&()> collections,
                                 std::function<MenuExtraManager&()> menu, FeedEventNotifier& notifier)
    : m_collections(std::move(collections)), m_menu(std::move(menu)), m_notifier(notifier) {
    UISyncDispatcher::shared()->setShell(this);
}

DispatcherShell::~DispatcherShell() {
    // Only clears the registration if it is still this object, so a newer shell registered in the
    // meantime stays in place.
    if (UISyncDispatcher::shared()->shell() == this)
        UISyncDispatcher::shared()->setShell(nullptr);
}

void DispatcherShell::updateCollections() {
    m_collections().updateCollections();
}

void DispatcherShell::requestMenuUpdate() {
    m_menu().requestMenuUpdate();
}

void DispatcherShell::updateCollections(const std::vector<FeedItemPtr>& items) {
    m_collections().updateCollections(items);
}

void DispatcherShell::requestMenuUpdate(const std::vector<FeedItemPtr>& items) {
    m_menu().requestMenuUpdate(items);
}

void DispatcherShell::notifyNewArticles(const FeedItemPtr& item,
                                        const std::vector<FeedItemArticlePtr>& articles) {
    m_notifier.notifyNewArticles(item, articles);
}

void DispatcherShell::notifyError(const FeedItemPtr& item) {
    m_notifier.notifyError(item);
}
