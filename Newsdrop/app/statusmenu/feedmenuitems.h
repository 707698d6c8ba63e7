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
    friend class FeedMenuItemsBuild;
    // Everything but the children's items; false when the group has no children.
    bool updateAllButChildren();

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
// `representations`, groups' items filled likewise, and records each in the context's
// index, a given number of items at a time: a library of thousands is made over turns
// of the event loop. Each list is taken when its first item is made; each item shows
// its subscription or group as it is when made. `menu` and `representations` must
// outlive the build, and so must the groups' items it made.
class FeedMenuItemsBuild {
  public:
    FeedMenuItemsBuild(const MenuBuildContext& context, std::vector<FeedPtr> feeds, QMenu* menu,
                       std::vector<MenuItemRepresentationPtr>& representations);

    // Makes up to `count` more items; true once every item is made.
    bool makeItems(size_t count);

  private:
    struct Level {
        QMenu* menu = nullptr;
        std::vector<MenuItemRepresentationPtr>* representations = nullptr;
        std::vector<FeedPtr> feeds;
        size_t next = 0;
    };
    void makeItem(Level& level);

    const MenuBuildContext& m_context;
    // The lists under way, innermost last.
    std::vector<Level> m_levels;
};

// The whole build at once.
void makeFeedMenuItems(const MenuBuildContext& context, const std::vector<FeedPtr>& feeds, QMenu* menu,
                       std::vector<MenuItemRepresentationPtr>& representations);

// Makes the item of `item` again in the place the context's index records for it,
// and gives the items of its groups their new counts: a change of one subscription
// costs what its own item costs. False, and nothing changes, without a recorded place.
bool remakeFeedItemMenuItem(const MenuBuildContext& context, const FeedItemPtr& item);

// Disabled placeholders for an empty group and a feed without articles; owned by `menu`.
QAction* makeNoFeedsItem(QMenu* menu);
QAction* makeNoArticlesItem(QMenu* menu);
