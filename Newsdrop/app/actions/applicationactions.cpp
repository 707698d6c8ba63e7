/*
 * Carries out the menu actions and decides which items are enabled, working only through the
 * collaborators it is given. Those are the feeds manager for article queries and read marks, user
 * defaults for the preferences, ActionWindows for the browser, article and media windows,
 * OPMLPanels for import and export, ExternalOpener for each address that leaves the program, and
 * ModifierSource for Shift. performMenuAction sends each action to one method, taking the feed or
 * article from the sender's represented object. Articles handed to the opener are marked read, and
 * Shift inverts the preferences that choose between in-app windows and the external browser.
 * Preferences and the new-feed sheet come from the storyboard's shared controllers.
 */
#include "app/actions/applicationactions.h"

#include <QAction>
#include <QApplication>
#include <QPointer>

#include "app/actions/externalopener.h"
#include "app/actions/modifiersource.h"
#include "app/actions/actionwindows.h"
#include "app/opml/opmlpanels.h"
#include "app/storyboardregistry.h"
#include "browser/feeds/feedsbrowserwindowcontroller.h"
#include "browser/preferences/preferencestabviewcontroller.h"
#include "browser/preferences/preferenceswindowcontroller.h"
#include "model/feeditem.h"
#include "model/feedseparator.h"
#include "model/feedsmanager.h"
#include "model/notificationnames.h"
#include "model/preferencekeys.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"
#include "ui/alertpresenter.h"
#include "ui/representedobject.h"

namespace {
// Up to this many unread articles open at once. Example: 4 open directly, and 5 ask first, but
// only while the warning preference is on.
constexpr size_t articlesToOpenWithoutAsking = 4;
} // namespace

// Only references are kept, so every collaborator must outlive this object.
ApplicationActions::ApplicationActions(FeedsManager& feedsManager, platform::UserDefaults& defaults,
                                       ActionWindows& windows, OPMLPanels& opmlPanels,
                                       ExternalOpener& externalOpener, ModifierSource& modifierSource,
                                       QObject* parent)
    : QObject(parent), m_feedsManager(feedsManager), m_defaults(defaults), m_windows(windows),
      m_opmlPanels(opmlPanels), m_externalOpener(externalOpener), m_modifierSource(modifierSource) {}

void ApplicationActions::performMenuAction(MenuAction action, QAction* sender) {
    // With no sender the feed is null, and the mark and open actions receive that null.
    const FeedPtr feed = sender ? representedFeed(sender) : nullptr;
    switch (action) {
    case MenuAction::showFeedsBrowser:
        m_windows.showFeedsBrowser(nullptr);
        break;
    case MenuAction::showPreferences:
        showPreferences();
        break;
    case MenuAction::newFeed:
        showNewFeedItemWindow();
        break;
    case MenuAction::newGroup:
        showNewFeedGroupWindow();
        break;
    case MenuAction::importOPML:
        m_opmlPanels.showImportFromOPML();
        break;
    case MenuAction::exportOPML:
        m_opmlPanels.showExportToOPML();
        break;
    case MenuAction::markArticlesAsRead:
        markArticles(feed, ArticleStateFilter::read);
        break;
    case MenuAction::markArticlesAsUnread:
        markArticles(feed, ArticleStateFilter::unread);
        break;
    case MenuAction::openAllUnreadArticles:
        openAllUnreadArticles(feed);
        break;
    case MenuAction::openFeed:
        openFeed(feed);
        break;
    case MenuAction::showArticle:
        // A null article, from a missing sender, makes showArticle do nothing.
        showArticle(sender ? representedArticle(sender) : nullptr);
        break;
    }
}

bool ApplicationActions::validateMenuItem(MenuAction action, const QAction& item) {
    // The item is a reference, so its represented feed is always looked up. When it has none the
    // queries get a null feed.
    const FeedPtr feed = representedFeed(&item);
    switch (action) {
    case MenuAction::showFeedsBrowser: {
        // Validating must not make the window (and its web engine) just to look at it.
        const FeedsBrowserWindowController* browser = storyboard::existingFeedsBrowserWindowController();
        // A minimised window counts as visible, yet only this item brings it back.
        return !browser || !browser->isVisible() || browser->isMinimized();
    }
    case MenuAction::markArticlesAsRead:
    // Marking read and opening unread both need an unread article. The query runs anew on every
    // validation.
    case MenuAction::openAllUnreadArticles:
        return !m_feedsManager.articles(ArticleStateFilter::unread, feed).empty();
    case MenuAction::markArticlesAsUnread:
        // Marking unread needs a read article for the same feed.
        return !m_feedsManager.articles(ArticleStateFilter::read, feed).empty();
    default:
        return true;
    }
}

void ApplicationActions::newSeparator() {
    auto separator = std::make_shared<FeedSeparator>();
    // The separator joins the feeds and is then announced with itself as the object, so
    // newFeedDidAddFeed observers see it like any other added feed.
    m_feedsManager.appendFeeds({separator});
    platform::NotificationCenter::defaultCenter().post(notificationnames::newFeedDidAddFeed, separator.get(),
                                                       {});
}

// The library announces what the marks changed; the menu, the collections and the
// feeds browser follow that.
void ApplicationActions::markArticles(const FeedPtr& feed, ArticleStateFilter state) {
    // `state` is the target: read marks them read, unread marks them unread.
    m_feedsManager.setArticlesState(state, feed);
}

void ApplicationActions::openAllUnreadArticles(const FeedPtr& feed) {
    std::vector<FeedItemArticlePtr> articles = m_feedsManager.articles(ArticleStateFilter::unread, feed);
    // The question comes only when there are more than four articles and the warning preference is
    // on. Example: 9 articles with the warning off open at once.
    if (articles.size() <= articlesToOpenWithoutAsking ||
        !m_defaults.boolForKey(preferencekeys::warnWhenOpeningArticles)) {
        openArticles(articles);
        return;
    }
    const AlertPresenter::Alert alert{
        QStringLiteral("Open Articles?"),
        QStringLiteral("You are about to open %1 articles. Do you want to continue?").arg(articles.size()),
        {QStringLiteral("Yes"), QStringLiteral("Cancel")}};
    // The callback keeps its own copy of the list and holds this object through QPointer, so an
    // answer after this object is destroyed opens nothing. Only Yes, the first button, opens.
    AlertPresenter::runSheetOrModal(alert,
                                    [self = QPointer<ApplicationActions>(this), articles](int response) {
                                        if (self && response == AlertPresenter::FirstButtonReturn)
                                            self->openArticles(articles);
                                    });
}

void ApplicationActions::openArticles(const std::vector<FeedItemArticlePtr>& articles) {
    std::vector<FeedItemArticlePtr> opened;
    for (const FeedItemArticlePtr& article : articles) {
        // Null articles and articles without an entry count as having no link.
        const std::optional<QUrl> url = article && article->entry() ? article->entry()->url() : std::nullopt;
        // Anything but a web address counts as no link: not opened, left unread.
        if (!url || !isOpenableWebURL(*url))
            continue;
        m_externalOpener.open(*url);
        opened.push_back(article);
    }
    // Only the articles handed to the opener are marked, even when that list is empty. Example:
    // two of three with links gives two read and one still unread.
    m_feedsManager.markArticles(opened, ArticleStateFilter::read);
}

void ApplicationActions::showArticle(const FeedItemArticlePtr& article) {
    // Without an article or entry nothing is shown or marked.
    if (!article || !article->entry())
        return;
    const VellumEntryPtr& entry = article->entry();
    VellumEnclosurePtr media;
    // Index 0 never looks at enclosures. Any other index takes the first audio or video enclosure
    // in entry order.
    if (m_defaults.integerForKey(preferencekeys::articlesOpensSelectedIndex) != 0) {
        for (const VellumEnclosurePtr& enclosure : entry->enclosures()) {
            if (enclosure && (enclosure->kind() == VellumEnclosure::Kind::audio ||
                              enclosure->kind() == VellumEnclosure::Kind::video)) {
                media = enclosure;
                break;
            }
        }
    }
    // Media goes to the player window, titled with the entry's title. Anything else goes through
    // openArticle.
    if (media)
        m_windows.showEnclosure(media, entry->title());
    else
        openArticle(article);
    // The article is marked read whichever way it was shown, even when no address could be opened.
    m_feedsManager.markArticles({article}, ArticleStateFilter::read);
}

bool ApplicationActions::invertedByShift(bool value) const {
    const std::optional<bool> shift = m_modifierSource.isShiftHeld();
    // An unknown Shift state (nullopt) leaves the value unchanged; only a definite true inverts
    // it.
    return shift && *shift ? !value : value;
}

void ApplicationActions::openArticle(const FeedItemArticlePtr& article) {
    // The preference on with Shift up, or off with Shift held, shows the article window. Otherwise
    // the entry's web address goes to the opener.
    if (invertedByShift(m_defaults.boolForKey(preferencekeys::allowFBOpenArticles))) {
        m_windows.showArticleWindow(article);
        return;
    }
    // The article is used unchecked, while its entry is checked again. Without an openable web
    // address nothing happens.
    const std::optional<QUrl> url = article->entry() ? article->entry()->url() : std::nullopt;
    if (url && isOpenableWebURL(*url))
        m_externalOpener.open(*url);
}

void ApplicationActions::openFeed(const FeedPtr& feed) {
    if (!feed)
        return;
    const auto item = std::dynamic_pointer_cast<FeedItem>(feed);
    // Feeds that are not a FeedItem have no site, so they always open in the browser with
    // themselves selected.
    if (!item || invertedByShift(m_defaults.boolForKey(preferencekeys::allowFBOpenFeed))) {
        m_windows.showFeedsBrowser(feed);
        return;
    }
    // A session with no parsed feed yet, or a site that is not a web address, opens nothing.
    const VellumFeedPtr parsed = item->vellumSession().feed();
    const std::optional<QUrl> site = parsed ? parsed->url() : std::nullopt;
    if (site && isOpenableWebURL(*site))
        m_externalOpener.open(*site);
}

void ApplicationActions::openExternalURL(const QUrl& url) {
    m_externalOpener.open(url);
}

void ApplicationActions::showPreferences() {
    PreferencesWindowController* controller = storyboard::sharedPreferencesWindowController();
    if (!controller)
        return;
    // The pane chosen last opens.
    controller->tabViewController().setSelectedTabKind(std::nullopt);
    controller->showWindow();
}

void ApplicationActions::showNewFeedItemWindow(const FeedItemPtr& feedItem) {
    presentNewFeedWindow(NewFeedWindowController::Kind::item(feedItem));
}

void ApplicationActions::showNewFeedGroupWindow(const FeedGroupPtr& feedGroup) {
    presentNewFeedWindow(NewFeedWindowController::Kind::group(feedGroup));
}

void ApplicationActions::presentNewFeedWindow(NewFeedWindowController::Kind kind) {
    NewFeedWindowController* controller = storyboard::sharedNewFeedWindowController();
    if (!controller)
        return;
    // The kind is set before the child view shows, so the sheet opens in the chosen add or edit
    // mode.
    controller->setKind(std::move(kind));
    controller->showChildViewController();
    controller->present(QApplication::activeWindow());
}
