// The AppDelegate's application actions: what the menu items without a target of
// their own do, and which of them are enabled.
#include <QAction>
#include <QApplication>
#include <QPointer>

#include "app/actions/externalopener.h"
#include "app/actions/modifiersource.h"
#include "app/appdelegate.h"
#include "app/storyboardregistry.h"
#include "browser/article/feedsbrowserarticleviewcontroller.h"
#include "browser/feeds/feedsbrowserwindowcontroller.h"
#include "browser/media/mediaplayerwindowcontroller.h"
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
// Up to this many unread articles open without a question. Example: 4 open at once, while 5 with
// the warning preference on raise the alert first.
constexpr size_t articlesToOpenWithoutAsking = 4;
} // namespace

// Each menu action calls one method. The feed comes from the sender's represented object and is
// null when there is no sender, so the mark and open actions then receive a null feed.
void AppDelegate::performMenuAction(MenuAction action, QAction* sender) {
    const FeedPtr feed = sender ? representedFeed(sender) : nullptr;
    switch (action) {
    case MenuAction::showFeedsBrowser:
        showFeedsBrowser();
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
        showImportFromOPML();
        break;
    case MenuAction::exportOPML:
        showExportToOPML();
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
        // The article is looked up only when there is a sender. A null article makes showArticle
        // return without opening or marking anything.
        showArticle(sender ? representedArticle(sender) : nullptr);
        break;
    }
}

// The item is a reference, so a represented feed is always looked up; with none it is null and the
// queries below get that null feed.
bool AppDelegate::validateMenuItem(MenuAction action, const QAction& item) {
    const FeedPtr feed = representedFeed(&item);
    switch (action) {
    case MenuAction::showFeedsBrowser: {
        // Validating must not make the window (and its web engine) just to look at it.
        const FeedsBrowserWindowController* browser = storyboard::existingFeedsBrowserWindowController();
        // A minimised window counts as visible, yet only this item brings it back.
        return !browser || !browser->isVisible() || browser->isMinimized();
    }
    // Both actions need at least one unread article. The query runs again on every validation, so
    // the item follows the library's current state.
    case MenuAction::markArticlesAsRead:
    case MenuAction::openAllUnreadArticles:
        return !feedsManager().articles(ArticleStateFilter::unread, feed).empty();
    // Marking as unread needs at least one read article for the same feed.
    case MenuAction::markArticlesAsUnread:
        return !feedsManager().articles(ArticleStateFilter::read, feed).empty();
    // Every other action stays enabled.
    default:
        return true;
    }
}

// The separator is appended to the feeds manager, then announced with itself as the notification's
// object, so newFeedDidAddFeed observers see it like any added feed.
void AppDelegate::newSeparator() {
    auto separator = std::make_shared<FeedSeparator>();
    feedsManager().appendFeeds({separator});
    platform::NotificationCenter::defaultCenter().post(notificationnames::newFeedDidAddFeed, separator.get(),
                                                       {});
}

// The library announces what the marks changed; the menu, the collections and the
// feeds browser follow that.
void AppDelegate::markArticles(const FeedPtr& feed, ArticleStateFilter state) {
    // `state` is the state the articles get: read marks them read, unread marks them unread.
    feedsManager().setArticlesState(state, feed);
}

// The list is fetched once, and that list is the one opened, either now or after the alert.
void AppDelegate::openAllUnreadArticles(const FeedPtr& feed) {
    std::vector<FeedItemArticlePtr> articles = feedsManager().articles(ArticleStateFilter::unread, feed);
    // The question comes only when both hold: more than four articles and the warning preference
    // on. Example: 10 articles with the warning off open directly, and 3 with it on open directly
    // too.
    if (articles.size() <= articlesToOpenWithoutAsking ||
        !m_defaults->boolForKey(preferencekeys::warnWhenOpeningArticles)) {
        openArticles(articles);
        return;
    }
    const AlertPresenter::Alert alert{
        QStringLiteral("Open Articles?"),
        QStringLiteral("You are about to open %1 articles. Do you want to continue?").arg(articles.size()),
        {QStringLiteral("Yes"), QStringLiteral("Cancel")}};
    // The callback keeps its own copy of the list and reaches the delegate through QPointer, so an
    // answer after the delegate is gone does nothing. Only the first button, Yes, opens the
    // articles.
    AlertPresenter::runSheetOrModal(alert, [self = QPointer<AppDelegate>(this), articles](int response) {
        if (self && response == AlertPresenter::FirstButtonReturn)
            self->openArticles(articles);
    });
}

// Only articles that are handed to the opener get marked read. Example: of three unread articles,
// one with no link, two open and two are marked, and the third stays unread.
void AppDelegate::openArticles(const std::vector<FeedItemArticlePtr>& articles) {
    std::vector<FeedItemArticlePtr> opened;
    for (const FeedItemArticlePtr& article : articles) {
        // Null articles and articles without an entry count as having no link.
        const std::optional<QUrl> url = article && article->entry() ? article->entry()->url() : std::nullopt;
        // Anything but a web address counts as no link: not opened, left unread.
        if (!url || !isOpenableWebURL(*url))
            continue;
        m_externalOpener->open(*url);
        opened.push_back(article);
    }
    // This runs even when nothing was opened, with an empty list.
    feedsManager().markArticles(opened, ArticleStateFilter::read);
}

void AppDelegate::showArticle(const FeedItemArticlePtr& article) {
    // Without an article or its entry nothing is shown and nothing is marked.
    if (!article || !article->entry())
        return;
    const VellumEntryPtr& entry = article->entry();
    VellumEnclosurePtr media;
    // At index 0 no enclosure is looked for, so the article always opens as a page. Any other
    // index picks the first audio or video enclosure in the entry's order.
    if (m_defaults->integerForKey(preferencekeys::articlesOpensSelectedIndex) != 0) {
        for (const VellumEnclosurePtr& enclosure : entry->enclosures()) {
            if (enclosure && (enclosure->kind() == VellumEnclosure::Kind::audio ||
                              enclosure->kind() == VellumEnclosure::Kind::video)) {
                media = enclosure;
                break;
            }
        }
    }
    // A media enclosure goes to the player, titled with the entry's title. Otherwise openArticle
    // chooses between the article window and the browser.
    if (media)
        showEnclosure(media, entry->title());
    else
        openArticle(article);
    // The article is marked read on both paths, even when openArticle found no address it could
    // open.
    feedsManager().markArticles({article}, ArticleStateFilter::read);
}

bool AppDelegate::invertedByShift(bool value) const {
    const std::optional<bool> shift = m_modifierSource->isShiftHeld();
    // When Shift's state is unknown (nullopt) the value stands as if Shift were up; only a
    // definite true inverts it.
    return shift && *shift ? !value : value;
}

void AppDelegate::openArticle(const FeedItemArticlePtr& article) {
    // The preference on with Shift up, or off with Shift held, shows the in-app article window.
    // Otherwise the link goes to the external opener.
    if (invertedByShift(m_defaults->boolForKey(preferencekeys::allowFBOpenArticles))) {
        showArticleWindow(article);
        return;
    }
    // The article itself is used without a null check, while its entry is checked again. Without
    // an openable web address nothing happens.
    const std::optional<QUrl> url = article->entry() ? article->entry()->url() : std::nullopt;
    if (url && isOpenableWebURL(*url))
        m_externalOpener->open(*url);
}

void AppDelegate::openFeed(const FeedPtr& feed) {
    if (!feed)
        return;
    // Only a FeedItem has a parsed site to open. A null cast, meaning any other kind of feed,
    // always opens the feeds browser with that feed selected.
    const auto item = std::dynamic_pointer_cast<FeedItem>(feed);
    if (!item || invertedByShift(m_defaults->boolForKey(preferencekeys::allowFBOpenFeed))) {
        showFeedsBrowserWithSelection(feed);
        return;
    }
    // The site is the parsed feed's url. A session with no parsed feed yet, or an address that is
    // not a web address, opens nothing.
    const VellumFeedPtr parsed = item->vellumSession().feed();
    const std::optional<QUrl> site = parsed ? parsed->url() : std::nullopt;
    if (site && isOpenableWebURL(*site))
        m_externalOpener->open(*site);
}

void AppDelegate::openExternalURL(const QUrl& url) {
    m_externalOpener->open(url);
}

// The shared browser controller may be null, and then nothing is shown.
void AppDelegate::showFeedsBrowserWithSelection(const FeedPtr& feed) {
    FeedsBrowserWindowController* browser = storyboard::sharedFeedsBrowserWindowController();
    if (!browser)
        return;
    // The selection is set before the window shows, so it opens on that feed.
    browser->setSelectedFeed(feed);
    browser->showWindow();
}

void AppDelegate::showPreferences() {
    // Without a preferences controller nothing opens.
    PreferencesWindowController* controller = storyboard::sharedPreferencesWindowController();
    if (!controller)
        return;
    // The pane chosen last opens.
    controller->tabViewController().setSelectedTabKind(std::nullopt);
    controller->showWindow();
}

void AppDelegate::showNewFeedItemWindow(const FeedItemPtr& feedItem) {
    presentNewFeedWindow(NewFeedWindowController::Kind::item(feedItem));
}

void AppDelegate::showNewFeedGroupWindow(const FeedGroupPtr& feedGroup) {
    presentNewFeedWindow(NewFeedWindowController::Kind::group(feedGroup));
}

void AppDelegate::presentNewFeedWindow(NewFeedWindowController::Kind kind) {
    // Without a controller the sheet is not shown.
    NewFeedWindowController* controller = storyboard::sharedNewFeedWindowController();
    if (!controller)
        return;
    // The kind is set before the child view is shown, so the sheet opens in add or edit mode as
    // chosen.
    controller->setKind(std::move(kind));
    controller->showChildViewController();
    controller->present(QApplication::activeWindow());
}

void AppDelegate::showArticleWindow(const FeedItemArticlePtr& article) {
    // A new pane is made on every call. Its link callback goes through QPointer, so a link
    // followed after the delegate is gone does nothing.
    FeedsBrowserArticleViewController* pane = storyboard::newFeedsBrowserArticleViewController(
        savedArticlesManager(), [self = QPointer<AppDelegate>(this)](const QUrl& url) {
            if (self)
                self->openExternalURL(url);
        });
    // The pane refers to the saved articles, which go with the delegate.
    connect(this, &QObject::destroyed, pane, [pane] { delete pane; });
    // The pane is shown in its own window on the given article.
    presentArticleWindow(pane, article);
}

void AppDelegate::showEnclosure(const VellumEnclosurePtr& enclosure, const QString& title) {
    // A missing player or a null enclosure shows nothing. Otherwise the enclosure's url plays
    // under the given title.
    MediaPlayerWindowController* player = storyboard::sharedMediaPlayerWindowController();
    if (!player || !enclosure)
        return;
    player->setUrl(enclosure->url());
    player->window()->setWindowTitle(title);
    player->showWindow();
}
