#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "app/statusmenu/feeditemarticlesmenuitemrepresentation.h"
#include "app/statusmenu/menubuildcontext.h"
#include "app/statusmenu/menuitemrepresentation.h"
#include "model/feed.h"
#include "model/feedgroup.h"
#include "model/feeditem.h"

// One subscription: its name (with the unread count), icon, and a submenu with
// the feed's actions and articles.
class FeedItemMenuItemRepresentation : public MenuItemRepresentation {
  public:
    FeedItemMenuItemRepresentation(const MenuBuildContext& context, FeedItemPtr feedItem);
    ~FeedItemMenuItemRepresentation() override;

    [[nodiscard]] const FeedItemPtr& feedItem() const { return m_feedItem; }
    [[nodiscard]] FeedItemArticlesMenuItemRepresentation* feedItemArticlesMenuItemRepresentation() const {
        return m_articlesRepresentation.get();
    }

    void update() override;
    virtual bool addArticleActionItems(QMenu* menu);

  private:
    const MenuBuildContext& m_context;
    const FeedItemPtr m_feedItem;
    std::unique_ptr<FeedItemArticlesMenuItemRepresentation> m_articlesRepresentation;
};

// One group: its name (with the unread count of everything inside), and a submenu
// with the group's actions and its children.
class FeedGroupMenuItemRepresentation : public MenuItemRepresentation {
  public:
    FeedGroupMenuItemRepresentation(const MenuBuildContext& context, FeedGroupPtr feedGroup);
    ~FeedGroupMenuItemRepresentation() override;

    [[nodiscard]] const FeedGroupPtr& feedGroup() const { return m_feedGroup; }
    [[nodiscard]] const std::vector<MenuItemRepresentationPtr>& menuItemRepresentations() const {
        return m_menuItemRepresentations;
    }

    void update() override;
    // Only the title, for a change of the unread count inside.
    void updateTitle();
    virtual void addGroupActionItems(QMenu* menu);

  private:
    const MenuBuildContext& m_context;
    std::vector<MenuItemRepresentationPtr> m_menuItemRepresentations;
    const FeedGroupPtr m_feedGroup;
};

// Where each subscription and group of a build has its item: the menu it is in,
// the list that owns its representation, and the representation.
struct FeedMenuItemIndex {
    struct Place {
        QMenu* menu = nullptr;
        std::vector<MenuItemRepresentationPtr>* owner = nullptr;
        MenuItemRepresentation* representation = nullptr;
    };
    std::unordered_map<const Feed*, Place> places;
};

// Appends one item per entry of `feeds` to `menu` and its representation to
// `representations`, and records each in the context's index.
void makeFeedMenuItems(const MenuBuildContext& context, const std::vector<FeedPtr>& feeds, QMenu* menu,
                       std::vector<MenuItemRepresentationPtr>& representations);

// Makes the item of `item` again in the place the context's index records for it,
// and gives the items of its groups their new counts: a change of one subscription
// costs what its own item costs. False, and nothing changes, without a recorded place.
bool remakeFeedItemMenuItem(const MenuBuildContext& context, const FeedItemPtr& item);

// Disabled placeholders for an empty group and a feed without articles; owned by `menu`.
QAction* makeNoFeedsItem(QMenu* menu);
QAction* makeNoArticlesItem(QMenu* menu);
