/*
 * Shared helpers for the app tests: temporary preferences with the menu keys registered, feed
 * sessions that record fetch requests without using the network, and builders for feed items and
 * groups. It also provides functions that render a menu as indented text, open every submenu, and
 * record menu actions. Tests pass a CountingSessions factory into FeedItem through makeFeedItem,
 * then read fetches() to see how many fetches were requested. dumpMenu fills each submenu with
 * fillNow before printing it, so the text reflects what opening that submenu would show.
 */
#pragma once

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "app/statusmenu/lazymenu.h"
#include "app/statusmenu/styledmenu.h"
#include "model/feedgroup.h"
#include "model/feeditem.h"
#include "model/feeditemarticle.h"
#include "model/feedseparator.h"
#include "model/feedsmanager.h"
#include "model/preferencekeys.h"
#include "platform/userdefaults.h"
#include "ui/menuaction.h"

// Preferences in a temporary file, with the menu's keys registered as the program
// registers them.
class TestDefaults {
  public:
    // m_folder is declared before m_defaults, so the temporary folder exists when the settings
    // file path inside it is built. Reordering the members would break this.
    TestDefaults() : m_defaults(m_folder.filePath("test.conf")) {
        m_defaults.registerDefaults({
            {preferencekeys::hideInDock, false},
            {preferencekeys::showFeedsBrowser, true},
            {preferencekeys::showUpdateAll, true},
            {preferencekeys::showMarkAllRead, true},
            {preferencekeys::showMarkAllUnread, true},
            {preferencekeys::showOpenAllUnread, true},
            {preferencekeys::showTodayCollectionInMenu, false},
            {preferencekeys::showUnreadCollectionInMenu, false},
            {preferencekeys::showSavedArticlesCollectionInMenu, false},
            {preferencekeys::showUnreadArticlesInMenu, true},
            {preferencekeys::showUnreadArticlesInFeeds, true},
            {preferencekeys::showUnreadArticlesInGroups, true},
            {preferencekeys::showBadgeInDock, true},
            {preferencekeys::markMenuItems, false},
            {preferencekeys::markMenuItemsWhenRead, false},
            {preferencekeys::useShortArticleNames, true},
            {preferencekeys::allowFeedArticlePreview, false},
            {preferencekeys::allowBoldTextForUnreadArticles, false},
            {preferencekeys::allowCustomColorForUnreadArticles, false},
            {preferencekeys::allowCustomColorForReadArticles, false},
            {preferencekeys::hideFBOnStartup, false},
            {preferencekeys::isFrstLaunch, false},
            {preferencekeys::addedDefaultFeed, false},
        });
    }
    // Gives access to the wrapped UserDefaults. Its file lives in the owned temporary folder, so
    // the settings last only as long as this object.
    platform::UserDefaults& operator*() { return m_defaults; }
    platform::UserDefaults* operator->() { return &m_defaults; }

  private:
    QTemporaryDir m_folder;
    platform::UserDefaults m_defaults;
};

// A session that never fetches; counts the fetches asked for.
class CountingSession : public FeedSession {
  public:
    explicit CountingSession(QUrl url) : m_url(std::move(url)) {}
    [[nodiscard]] QUrl url() const override { return m_url; }
    [[nodiscard]] VellumFeedPtr feed() const override { return m_feed; }
    void setDelegate(std::weak_ptr<VellumSessionDelegate>) override {}
    void setCustomUserAgent(const QString&) override {}
    // Only a start with empty data counts as a fetch. Calls that pass data add nothing.
    void start(const QByteArray& data) override { fetches += data.isEmpty() ? 1 : 0; }

    int fetches = 0;

  private:
    QUrl m_url;
    // Every call to feed() returns this same feed of unknown kind.
    VellumFeedPtr m_feed = std::make_shared<VellumFeed>(VellumFeedKind::unknown);
};

// Keeps every session the factory makes. The factory captures `this`, so this object must outlive
// the factory and anything holding it.
struct CountingSessions {
    std::vector<std::shared_ptr<CountingSession>> made;
    FeedSessionFactory factory() {
        return [this](const QUrl& url) {
            auto session = std::make_shared<CountingSession>(url);
            made.push_back(session);
            return session;
        };
    }
    // Total fetch requests across every session made so far.
    [[nodiscard]] int fetches() const {
        int total = 0;
        for (const auto& session : made)
            total += session->fetches;
        return total;
    }
};

struct ArticleRow {
    QString title;
    bool isRead = false;
};

inline FeedItemPtr makeFeedItem(CountingSessions& sessions, const QString& name,
                                const std::vector<ArticleRow>& articles = {}) {
    FeedItemPtr item =
        FeedItem::create(name, QUrl("http://127.0.0.1/" + QString::number(sessions.made.size())), 30, {}, {},
                         sessions.factory());
    std::vector<FeedItemArticlePtr> made;
    for (const ArticleRow& row : articles) {
        auto entry = std::make_shared<VellumEntry>();
        entry->setTitle(row.title);
        entry->setState(row.isRead ? VellumEntry::State::read : VellumEntry::State::unread);
        made.push_back(std::make_shared<FeedItemArticle>(entry, item));
    }
    item->setArticles(std::move(made));
    return item;
}

// How many subscriptions of `manager` have a refresh timer running.
inline int runningTimers(const FeedsManager& manager) {
    // Counts the items across the manager's feeds whose vellumSessionTimer is non-null.
    int running = 0;
    for (const FeedItemPtr& item : FeedsManager::feedItems(manager.feeds()))
        running += item->vellumSessionTimer() ? 1 : 0;
    return running;
}

inline FeedGroupPtr makeGroup(const QString& name, const std::vector<FeedPtr>& children) {
    auto group = std::make_shared<FeedGroup>(name);
    // Children are inserted one by one, in the order given.
    for (const FeedPtr& child : children)
        group->insertChild(child, -1);
    return group;
}

// The menu as text: one line per item, two spaces deeper per submenu; "---" for a
// separator; flags in brackets. Preview submenus show as "[preview]".
inline void dumpMenu(const QMenu& menu, QString& out, int depth = 0) {
    for (const QAction* item : menu.actions()) {
        // A hidden action is left out together with its submenu.
        if (!item->isVisible())
            continue;
        out += QString(depth * 2, ' ');
        if (item->isSeparator()) {
            out += "---\n";
            continue;
        }
        out += item->text();
        if (!item->isEnabled())
            out += " [disabled]";
        if (item->isCheckable() && item->isChecked())
            out += " [checked]";
        if (item->font().bold())
            out += " [bold]";
        // Appends the custom text colour by name, for example " [#ff0000]", only when one is set.
        if (StyledMenu::itemTextColor(*item).isValid())
            out += " [" + StyledMenu::itemTextColor(*item).name() + "]";
        const QMenu* submenu = item->menu();
        if (submenu)
            fillNow(const_cast<QMenu*>(submenu)); // what opening it would show
        // A submenu below the top level whose only action has empty text is printed as [preview]
        // and is not descended into.
        if (submenu && depth > 0 && submenu->actions().size() == 1 &&
            submenu->actions().first()->text().isEmpty()) {
            out += " [preview]\n";
            continue;
        }
        out += "\n";
        if (submenu)
            dumpMenu(*submenu, out, depth + 1);
    }
}

// Opens and closes `menu` and every submenu, as a user walking the whole menu would;
// submenus made while a menu opens are walked too.
inline void openEveryMenu(QMenu& menu) {
    // aboutToShow is emitted first, so menus that fill themselves on opening create their actions
    // before actions() is read.
    emit menu.aboutToShow();
    for (QAction* item : menu.actions()) {
        if (QMenu* submenu = item->menu())
            openEveryMenu(*submenu);
    }
    emit menu.aboutToHide();
}

inline QString dumpMenu(const QMenu& menu) {
    QString out;
    dumpMenu(menu, out);
    return out;
}

// Answers the menu's actions like an application that enables everything, unless
// `validate` answers instead.
class RecordingResponder : public MenuActionResponder {
  public:
    // Records each action with its sender, in the order performed.
    void performMenuAction(MenuAction action, QAction* sender) override {
        performed.emplace_back(action, sender);
    }
    bool validateMenuItem(MenuAction action, const QAction& item) override {
        // Without a `validate` callback, every item is enabled.
        return validate ? validate(action, item) : true;
    }

    std::vector<std::pair<MenuAction, QAction*>> performed;
    std::function<bool(MenuAction, const QAction&)> validate;
};
