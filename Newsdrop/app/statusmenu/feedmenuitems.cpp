#include "app/statusmenu/feedmenuitems.h"

#include <QApplication>
#include <QStyle>
#include <algorithm>
#include <limits>

#include "app/statusmenu/lazymenu.h"
#include "model/feedseparator.h"
#include "model/feedsmanager.h"
#include "model/preferencekeys.h"
#include "platform/userdefaults.h"
#include "ui/feedimage.h"
#include "ui/localizedstrings.h"
#include "ui/menutext.h"
#include "ui/representedobject.h"
#include "ui/statusicons.h"

namespace {

QAction* addPlaceholder(QMenu* menu, const QString& key) {
    auto* item = new QAction(menuText(localizedString(key)), menu);
    // An item without an action shows disabled.
    item->setEnabled(false);
    menu->addAction(item);
    return item;
}

void addActionItems(const MenuBuildContext& context, QMenu* menu, const FeedPtr& feed) {
    const struct {
        const char* key;
        MenuAction action;
    } items[] = {
        {"markAllReadMenuTitle", MenuAction::markArticlesAsRead},
        {"markAllUnreadMenuTitle", MenuAction::markArticlesAsUnread},
        {"openAllUnreadMenuTitle", MenuAction::openAllUnreadArticles},
    };
    for (const auto& entry : items) {
        auto* item = new QAction(menuText(localizedString(entry.key)), menu);
        setMenuAction(item, entry.action, context.responder);
        setRepresentedObject(item, feed);
        menu->addAction(item);
    }
    menu->addSeparator();
}

QString withCount(const QString& title, qsizetype count) {
    return QStringLiteral("%1 (%2)").arg(title, QString::number(count));
}

QIcon folderIcon() {
    return QIcon::fromTheme(QStringLiteral("folder"),
                            QApplication::style()->standardIcon(QStyle::SP_DirIcon));
}

} // namespace

QAction* makeNoFeedsItem(QMenu* menu) {
    return addPlaceholder(menu, QStringLiteral("noFeedsMenuItem"));
}

QAction* makeNoArticlesItem(QMenu* menu) {
    return addPlaceholder(menu, QStringLiteral("noArticlesMenuItem"));
}

FeedItemMenuItemRepresentation::FeedItemMenuItemRepresentation(const MenuBuildContext& context,
                                                               FeedItemPtr feedItem)
    : m_context(context), m_feedItem(std::move(feedItem)) {
    autoEnableItems(submenu(), context.responder);
}

FeedItemMenuItemRepresentation::~FeedItemMenuItemRepresentation() = default;

void FeedItemMenuItemRepresentation::update() {
    QString title = m_feedItem->name();
    const std::vector<FeedItemArticlePtr> all = m_feedItem->articlesWithState(ArticleStateFilter::any);
    if (all.empty()) {
        makeNoArticlesItem(submenu());
    } else {
        const qint64 unread = m_context.feedsManager.unreadCount(m_feedItem);
        menuItem()->setEnabled(true);
        m_articlesRepresentation =
            std::make_unique<FeedItemArticlesMenuItemRepresentation>(m_context, all, false);
        // The article items are made when the submenu first opens: most feeds of a
        // large library are never opened between two rebuilds.
        fillWhenShown(submenu(), [this] {
            menuItem()->setEnabled(addArticleActionItems(submenu()));
            m_articlesRepresentation->update();
            for (QAction* item : m_articlesRepresentation->submenu()->actions()) {
                m_articlesRepresentation->submenu()->removeAction(item);
                submenu()->addAction(item);
            }
            // The menu's own check ran before these items existed.
            validateMenuItems(submenu(), m_context.responder);
        });
        m_articlesRepresentation->makePreviewsWhenShown(submenu());
        if (m_context.defaults.boolForKey(preferencekeys::showUnreadArticlesInFeeds) && unread > 0)
            title = withCount(title, qsizetype(unread));
    }
    // Icon bytes that do not decode leave the item without an image.
    const std::optional<QByteArray> iconData = m_feedItem->feedImageData();
    const std::optional<QIcon> image = iconData ? feedItemImage(m_feedItem, *iconData) : genericFeedImage();
    if (image)
        menuItem()->setIcon(*image);
    menuItem()->setText(menuText(title));
}

bool FeedItemMenuItemRepresentation::addArticleActionItems(QMenu* menu) {
    addActionItems(m_context, menu, m_feedItem);
    return true;
}

FeedGroupMenuItemRepresentation::FeedGroupMenuItemRepresentation(const MenuBuildContext& context,
                                                                 FeedGroupPtr feedGroup)
    : m_context(context), m_feedGroup(std::move(feedGroup)) {
    autoEnableItems(submenu(), context.responder);
}

FeedGroupMenuItemRepresentation::~FeedGroupMenuItemRepresentation() = default;

void FeedGroupMenuItemRepresentation::updateTitle() {
    QString title = m_feedGroup->name();
    if (m_context.defaults.boolForKey(preferencekeys::showUnreadArticlesInGroups)) {
        const qint64 unread = m_context.feedsManager.unreadCount(m_feedGroup);
        if (unread > 0)
            title = withCount(title, qsizetype(unread));
    }
    menuItem()->setText(menuText(title));
}

void FeedGroupMenuItemRepresentation::update() {
    if (updateAllButChildren())
        makeFeedMenuItems(m_context, m_feedGroup->feeds(), submenu(), m_menuItemRepresentations);
}

bool FeedGroupMenuItemRepresentation::updateAllButChildren() {
    m_menuItemRepresentations.clear();
    submenu()->clear();
    menuItem()->setIcon(folderIcon());
    updateTitle();
    if (m_feedGroup->feeds().empty()) {
        makeNoFeedsItem(submenu());
        return false;
    }
    addGroupActionItems(submenu());
    return true;
}

void FeedGroupMenuItemRepresentation::addGroupActionItems(QMenu* menu) {
    addActionItems(m_context, menu, m_feedGroup);
}

namespace {

MenuItemRepresentationPtr makeFeedItemRepresentation(const MenuBuildContext& context,
                                                     const FeedItemPtr& item) {
    auto representation = std::make_unique<FeedItemMenuItemRepresentation>(context, item);
    setMenuAction(representation->menuItem(), MenuAction::openFeed, context.responder);
    setRepresentedObject(representation->menuItem(), item);
    representation->update();
    return representation;
}

} // namespace

bool remakeFeedItemMenuItem(const MenuBuildContext& context, const FeedItemPtr& item) {
    if (!context.index || !item)
        return false;
    auto& places = context.index->places;
    const auto place = places.find(item.get());
    if (place == places.end())
        return false;
    FeedMenuItemIndex::Place& where = place->second;
    const auto old = std::find_if(where.owner->begin(), where.owner->end(),
                                  [&where](const auto& r) { return r.get() == where.representation; });
    if (old == where.owner->end())
        return false;
    MenuItemRepresentationPtr representation = makeFeedItemRepresentation(context, item);
    where.menu->insertAction((*old)->menuItem(), representation->menuItem());
    where.menu->removeAction((*old)->menuItem());
    where.representation = representation.get();
    *old = std::move(representation);
    for (FeedGroupPtr group = item->parent(); group; group = group->parent()) {
        const auto groupPlace = places.find(group.get());
        if (groupPlace != places.end())
            static_cast<FeedGroupMenuItemRepresentation*>(groupPlace->second.representation)->updateTitle();
    }
    return true;
}

FeedMenuItemsBuild::FeedMenuItemsBuild(const MenuBuildContext& context, std::vector<FeedPtr> feeds,
                                       QMenu* menu, std::vector<MenuItemRepresentationPtr>& representations)
    : m_context(context) {
    m_levels.push_back({menu, &representations, std::move(feeds)});
}

bool FeedMenuItemsBuild::makeItems(size_t count) {
    for (size_t made = 0;; ++made) {
        // A group's children follow its item, before the rest of its list.
        while (!m_levels.empty() && m_levels.back().next == m_levels.back().feeds.size())
            m_levels.pop_back();
        if (m_levels.empty())
            return true;
        if (made == count)
            return false;
        makeItem(m_levels.back());
    }
}

void FeedMenuItemsBuild::makeItem(Level& level) {
    const FeedPtr feed = level.feeds[level.next++];
    MenuItemRepresentationPtr representation;
    FeedGroupMenuItemRepresentation* filledGroup = nullptr;
    if (auto item = std::dynamic_pointer_cast<FeedItem>(feed)) {
        representation = makeFeedItemRepresentation(m_context, item);
    } else if (auto group = std::dynamic_pointer_cast<FeedGroup>(feed)) {
        auto groupRepresentation = std::make_unique<FeedGroupMenuItemRepresentation>(m_context, group);
        setMenuAction(groupRepresentation->menuItem(), MenuAction::openFeed, m_context.responder);
        setRepresentedObject(groupRepresentation->menuItem(), feed);
        if (groupRepresentation->updateAllButChildren())
            filledGroup = groupRepresentation.get();
        representation = std::move(groupRepresentation);
    } else if (std::dynamic_pointer_cast<FeedSeparator>(feed)) {
        representation = std::make_unique<FeedSeparatorMenuItemRepresentation>();
    } else {
        return;
    }
    level.menu->addAction(representation->menuItem());
    if (m_context.index && feed->kind() != Feed::Kind::separator)
        m_context.index->places[feed.get()] = {level.menu, level.representations, representation.get()};
    level.representations->push_back(std::move(representation));
    // `level` may move with the list of levels from here on.
    if (filledGroup)
        m_levels.push_back({filledGroup->submenu(), &filledGroup->m_menuItemRepresentations,
                            filledGroup->feedGroup()->feeds()});
}

void makeFeedMenuItems(const MenuBuildContext& context, const std::vector<FeedPtr>& feeds, QMenu* menu,
                       std::vector<MenuItemRepresentationPtr>& representations) {
    FeedMenuItemsBuild(context, feeds, menu, representations).makeItems(std::numeric_limits<size_t>::max());
}
