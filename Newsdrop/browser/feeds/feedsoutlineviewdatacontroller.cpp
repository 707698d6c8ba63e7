#include "browser/feeds/feedsoutlineviewdatacontroller.h"

#include <QApplication>
#include <QIcon>
#include <QMimeData>
#include <QSize>
#include <QStyle>
#include <algorithm>

#include "model/collectionentitymanager.h"
#include "model/feedsmanager.h"
#include "model/preferencekeys.h"
#include "model/savedarticlesmanager.h"
#include "platform/mainqueue.h"
#include "platform/userdefaults.h"
#include "ui/feedimage.h"
#include "ui/localizedstrings.h"
#include "ui/statusicons.h"
#include "ui/uisyncdispatcher.h"
#include "model/notificationnames.h"

namespace {

constexpr int separatorRowHeight = 8;

using CollectionItemKind = FeedsOutlineViewDataController::CollectionItemKind;

// Headless sessions and bare desktops have no icon theme: the style's own icons stand in.
const QIcon& folderIcon() {
    static const QIcon icon =
        QIcon::fromTheme(QStringLiteral("folder"), QApplication::style()->standardIcon(QStyle::SP_DirIcon));
    return icon;
}

const QIcon& smartFolderIcon() {
    static const QIcon icon = QIcon::fromTheme(QStringLiteral("folder-saved-search"),
                                               QApplication::style()->standardIcon(QStyle::SP_DirLinkIcon));
    return icon;
}

QString counterText(size_t count) {
    return count == 0 ? QString() : QString::number(count);
}

// The collection keys in row order, each with whether it is on.
std::vector<std::pair<CollectionItemKind, bool>> collectionSwitches(const platform::UserDefaults& defaults) {
    return {
        {CollectionItemKind::today, defaults.boolForKey(preferencekeys::showTodayCollectionInFeedsBrowser)},
        {CollectionItemKind::unread, defaults.boolForKey(preferencekeys::showUnreadCollectionInFeedsBrowser)},
        {CollectionItemKind::saved,
         defaults.boolForKey(preferencekeys::showSavedArticlesCollectionInFeedsBrowser)}};
}

} // namespace

struct FeedsOutlineViewDataController::Node {
    enum class Type { root, collectionGroup, collection, feed };
    Type type = Type::root;
    Node* parent = nullptr;
    CollectionGroupKind groupKind = CollectionGroupKind::feeds;
    CollectionItemKind itemKind = CollectionItemKind::today;
    // Held strongly, so a row whose feed left the library unannounced still paints.
    FeedPtr feed;
    std::vector<std::unique_ptr<Node>> children;
    // The unread count as last shown; -1 until a row refresh asks for it again.
    mutable int unread = -1;

    [[nodiscard]] int row() const {
        const auto& siblings = parent->children;
        for (size_t i = 0; i < siblings.size(); ++i) {
            if (siblings[i].get() == this)
                return static_cast<int>(i);
        }
        return -1;
    }
    // Whether this node still lists exactly `feeds`, in order.
    [[nodiscard]] bool mirrors(const std::vector<FeedPtr>& feeds) const {
        return std::equal(children.begin(), children.end(), feeds.begin(), feeds.end(),
                          [](const auto& node, const FeedPtr& entry) { return node->feed == entry; });
    }
};

FeedsOutlineViewDataController::FeedsOutlineViewDataController(Environment environment, QObject* parent)
    : QAbstractItemModel(parent), m_environment(std::move(environment)), m_root(std::make_unique<Node>()) {
    rebuildCollections();
    fillFeedsGroup();
    m_environment.feedsManager.addObserver(*this);
    observeNotifications();
}

FeedsOutlineViewDataController::~FeedsOutlineViewDataController() {
    m_environment.feedsManager.removeObserver(*this);
}

void FeedsOutlineViewDataController::observeNotifications() {
    platform::NotificationCenter& center = m_environment.notificationCenter;
    auto observe = [&](const QString& name, std::function<void(const platform::Notification&)> handler) {
        m_observations.push_back(center.addObserver(name, nullptr, std::move(handler)));
    };
    auto refreshItem = [this](const platform::Notification& n) {
        const FeedPtr feed = shownFeed(n.object);
        refreshRow(feed && feed->kind() == Feed::Kind::item ? feed : nullptr);
    };
    observe(notificationnames::syncDidReceiveNewArticles, refreshItem);
    observe(notificationnames::syncDidUpdateFeedItemImage, refreshItem);
    observe(notificationnames::articlesDidSaveArticle,
            [this](const platform::Notification&) { reloadCollectionItems(); });
    observe(notificationnames::articlesDidUnsaveArticle, [this](const platform::Notification& n) {
        // The object only identifies the article: look for it among the shown subscriptions.
        for (const auto& [key, node] : m_nodes) {
            const auto item = std::dynamic_pointer_cast<FeedItem>(node->feed);
            if (!item)
                continue;
            const auto& articles = item->articles();
            if (std::any_of(articles.begin(), articles.end(),
                            [&](const FeedItemArticlePtr& a) { return a.get() == n.object; })) {
                refreshRow(item);
                return;
            }
        }
        refreshRow(nullptr);
    });
    observe(notificationnames::newFeedDidAddFeed, [this](const platform::Notification& n) {
        std::function<FeedPtr(const std::vector<FeedPtr>&)> find = [&](const std::vector<FeedPtr>& list) {
            for (const auto& feed : list) {
                if (feed.get() == n.object)
                    return feed;
                if (const auto group = std::dynamic_pointer_cast<FeedGroup>(feed)) {
                    if (FeedPtr found = find(group->feeds()))
                        return found;
                }
            }
            return FeedPtr();
        };
        if (const FeedPtr feed = find(m_environment.feedsManager.feeds()))
            didAddFeed(feed);
    });
    observe(notificationnames::newFeedDidUpdateFeed, [this](const platform::Notification& n) {
        if (const FeedPtr feed = shownFeed(n.object))
            refreshRow(feed);
    });
    observe(notificationnames::preferencesDidUpdateCollections,
            [this](const platform::Notification&) { didUpdateCollections(); });
}

void FeedsOutlineViewDataController::reloadOutline() {
    platform::assertMainThread();
    beginResetModel();
    rebuildCollections();
    fillFeedsGroup();
    endResetModel();
}

void FeedsOutlineViewDataController::rebuildCollections() {
    std::unique_ptr<Node> feedsGroup;
    for (auto& child : m_root->children) {
        if (child->groupKind == CollectionGroupKind::feeds)
            feedsGroup = std::move(child);
    }
    m_root->children.clear();
    auto collections = std::make_unique<Node>();
    collections->type = Node::Type::collectionGroup;
    collections->groupKind = CollectionGroupKind::collections;
    collections->parent = m_root.get();
    for (const auto& [kind, isOn] : collectionSwitches(m_environment.defaults)) {
        if (!isOn)
            continue;
        auto item = std::make_unique<Node>();
        item->type = Node::Type::collection;
        item->itemKind = kind;
        item->parent = collections.get();
        collections->children.push_back(std::move(item));
    }
    if (!collections->children.empty())
        m_root->children.push_back(std::move(collections));
    if (!feedsGroup) {
        feedsGroup = std::make_unique<Node>();
        feedsGroup->type = Node::Type::collectionGroup;
        feedsGroup->groupKind = CollectionGroupKind::feeds;
        feedsGroup->parent = m_root.get();
    }
    m_root->children.push_back(std::move(feedsGroup));
}

void FeedsOutlineViewDataController::fillFeedsGroup() {
    Node* feeds = feedsGroupNode();
    feeds->children.clear();
    m_nodes.clear();
    for (const auto& feed : m_environment.feedsManager.feeds())
        feeds->children.push_back(makeFeedNode(feed, feeds));
}

std::unique_ptr<FeedsOutlineViewDataController::Node>
FeedsOutlineViewDataController::makeFeedNode(const FeedPtr& feed, Node* parent) {
    auto node = std::make_unique<Node>();
    node->type = Node::Type::feed;
    node->feed = feed;
    node->parent = parent;
    m_nodes[feed.get()] = node.get();
    if (const auto group = std::dynamic_pointer_cast<FeedGroup>(feed)) {
        for (const auto& child : group->feeds())
            node->children.push_back(makeFeedNode(child, node.get()));
    }
    return node;
}

void FeedsOutlineViewDataController::forget(const Node& node) {
    if (node.feed) {
        const auto found = m_nodes.find(node.feed.get());
        if (found != m_nodes.end() && found->second == &node)
            m_nodes.erase(found);
    }
    for (const auto& child : node.children)
        forget(*child);
}

FeedsOutlineViewDataController::Node* FeedsOutlineViewDataController::feedsGroupNode() const {
    return m_root->children.back().get();
}

FeedsOutlineViewDataController::Node* FeedsOutlineViewDataController::collectionsGroupNode() const {
    Node* first = m_root->children.front().get();
    return first->groupKind == CollectionGroupKind::collections ? first : nullptr;
}

FeedsOutlineViewDataController::Node*
FeedsOutlineViewDataController::listNode(const FeedGroupPtr& group) const {
    if (!group)
        return feedsGroupNode();
    const auto found = m_nodes.find(group.get());
    return found == m_nodes.end() ? nullptr : found->second;
}

const std::vector<FeedPtr>& FeedsOutlineViewDataController::liveList(const FeedGroupPtr& group) const {
    return group ? group->feeds() : m_environment.feedsManager.feeds();
}

// The tree's announcements. Each "will" checks that the rows still mirror the list
// it names; when an unannounced change put them behind, the announced change cannot
// be mapped onto them, so the feeds are read again in a reset instead.

void FeedsOutlineViewDataController::beginFallbackReset() {
    beginResetModel();
    m_isResetting = true;
}

FeedsOutlineViewDataController::Node*
FeedsOutlineViewDataController::changingList(const FeedGroupPtr& group) {
    Node* node = listNode(group);
    if (node && !node->mirrors(liveList(group))) {
        beginFallbackReset();
        return nullptr;
    }
    return node;
}

FeedsOutlineViewDataController::Node* FeedsOutlineViewDataController::changedList(const FeedGroupPtr& group) {
    if (m_isResetting) {
        feedsWereReset();
        return nullptr;
    }
    return listNode(group);
}

void FeedsOutlineViewDataController::feedsWillBeInserted(const FeedGroupPtr& group, int first, int last) {
    if (Node* node = changingList(group))
        beginInsertRows(indexOf(node), first, last);
}

void FeedsOutlineViewDataController::feedsWereInserted(const FeedGroupPtr& group, int first, int last) {
    Node* node = changedList(group);
    if (!node)
        return;
    const auto& live = liveList(group);
    std::vector<std::unique_ptr<Node>> added;
    for (int row = first; row <= last; ++row)
        added.push_back(makeFeedNode(live[static_cast<size_t>(row)], node));
    node->children.insert(node->children.begin() + first, std::make_move_iterator(added.begin()),
                          std::make_move_iterator(added.end()));
    endInsertRows();
    refreshChain(node);
}

void FeedsOutlineViewDataController::feedsWillBeRemoved(const FeedGroupPtr& group, int first, int last) {
    if (Node* node = changingList(group))
        beginRemoveRows(indexOf(node), first, last);
}

void FeedsOutlineViewDataController::feedsWereRemoved(const FeedGroupPtr& group, int first, int last) {
    Node* node = changedList(group);
    if (!node)
        return;
    const auto begin = node->children.begin() + first;
    const auto end = node->children.begin() + last + 1;
    for (auto it = begin; it != end; ++it)
        forget(**it);
    node->children.erase(begin, end);
    endRemoveRows();
    // The groups around it count fewer articles now.
    refreshChain(node);
}

void FeedsOutlineViewDataController::feedWillMove(const FeedGroupPtr& sourceGroup, int sourceRow,
                                                  const FeedGroupPtr& destinationGroup, int destinationRow) {
    Node* source = listNode(sourceGroup);
    Node* destination = listNode(destinationGroup);
    if (!source && !destination)
        return;
    if (!source || !destination || !source->mirrors(liveList(sourceGroup)) ||
        !destination->mirrors(liveList(destinationGroup)) ||
        !beginMoveRows(indexOf(source), sourceRow, sourceRow, indexOf(destination), destinationRow)) {
        beginFallbackReset();
    }
}

void FeedsOutlineViewDataController::feedDidMove(const FeedGroupPtr& sourceGroup, int sourceRow,
                                                 const FeedGroupPtr& destinationGroup, int destinationRow) {
    Node* source = changedList(sourceGroup);
    Node* destination = source ? listNode(destinationGroup) : nullptr;
    if (!source || !destination)
        return;
    std::unique_ptr<Node> moved = std::move(source->children[static_cast<size_t>(sourceRow)]);
    source->children.erase(source->children.begin() + sourceRow);
    const int row = source == destination && destinationRow > sourceRow ? destinationRow - 1 : destinationRow;
    moved->parent = destination;
    destination->children.insert(destination->children.begin() + row, std::move(moved));
    endMoveRows();
    refreshChain(source);
    refreshChain(destination);
}

void FeedsOutlineViewDataController::feedsWillBeReset() {
    beginResetModel();
    m_isResetting = true;
}

void FeedsOutlineViewDataController::feedsWereReset() {
    fillFeedsGroup();
    m_isResetting = false;
    endResetModel();
}

QModelIndex FeedsOutlineViewDataController::indexForFeed(const FeedPtr& feed) const {
    const auto found = feed ? m_nodes.find(feed.get()) : m_nodes.end();
    return found == m_nodes.end() ? QModelIndex() : indexOf(found->second);
}

QModelIndex FeedsOutlineViewDataController::collectionGroupIndex(CollectionGroupKind kind) const {
    Node* node = kind == CollectionGroupKind::feeds ? feedsGroupNode() : collectionsGroupNode();
    return node ? indexOf(node) : QModelIndex();
}

FeedPtr FeedsOutlineViewDataController::feedAt(const QModelIndex& index) const {
    return index.isValid() ? nodeAt(index)->feed : nullptr;
}

std::optional<FeedsOutlineViewDataController::CollectionItemKind>
FeedsOutlineViewDataController::collectionKindAt(const QModelIndex& index) const {
    const Node* node = nodeAt(index);
    return node->type == Node::Type::collection ? std::optional(node->itemKind) : std::nullopt;
}

std::optional<FeedsOutlineViewDataController::CollectionGroupKind>
FeedsOutlineViewDataController::collectionGroupKindAt(const QModelIndex& index) const {
    const Node* node = nodeAt(index);
    return node->type == Node::Type::collectionGroup ? std::optional(node->groupKind) : std::nullopt;
}

FeedPtr FeedsOutlineViewDataController::shownFeed(const void* object) const {
    const auto found = m_nodes.find(static_cast<const Feed*>(object));
    return found == m_nodes.end() ? nullptr : found->second->feed;
}

void FeedsOutlineViewDataController::refreshNode(const Node* node) {
    node->unread = -1;
    const QModelIndex index = indexOf(node);
    emit dataChanged(index, index);
}

void FeedsOutlineViewDataController::refreshFeedRow(const FeedPtr& feed) {
    if (const auto found = m_nodes.find(feed.get()); found != m_nodes.end())
        refreshNode(found->second);
}

void FeedsOutlineViewDataController::reloadCollectionItems() {
    if (const Node* collections = collectionsGroupNode()) {
        for (const auto& item : collections->children)
            refreshNode(item.get());
    }
}

void FeedsOutlineViewDataController::refreshRow(const FeedPtr& feed) {
    platform::assertMainThread();
    reloadCollectionItems();
    refreshChain(feed);
}

void FeedsOutlineViewDataController::refreshChain(const Node* node) {
    for (; node && node->type == Node::Type::feed; node = node->parent)
        refreshNode(node);
}

void FeedsOutlineViewDataController::refreshChain(const FeedPtr& feed) {
    const auto found = feed ? m_nodes.find(feed.get()) : m_nodes.end();
    if (found != m_nodes.end())
        refreshChain(found->second);
}

// What changed inside the tree: the rows of the subscriptions concerned and their
// groups. The collections' counts follow their reload, which the library announces.

void FeedsOutlineViewDataController::articleStatesDidChange(const std::vector<FeedItemPtr>& items) {
    for (const FeedItemPtr& item : items)
        refreshChain(item);
}

void FeedsOutlineViewDataController::articlesWereReplaced(
    const FeedItemPtr& item, const std::vector<FeedItemArticlePtr>& newArticles) {
    (void)newArticles;
    refreshChain(item);
}

void FeedsOutlineViewDataController::feedWasEdited(const FeedPtr& feed) {
    refreshChain(feed);
}

void FeedsOutlineViewDataController::collectionsWereReloaded() {
    reloadCollectionItems();
}

void FeedsOutlineViewDataController::didAddFeed(const FeedPtr& feed) {
    if (!feed || m_nodes.count(feed.get()))
        return;
    const FeedGroupPtr group = feed->parent();
    Node* node = listNode(group);
    if (!node)
        return;
    // Only a list that lacks exactly this entry can take its row; any other
    // difference waits for the next reload.
    std::vector<FeedPtr> others = liveList(group);
    const auto found = std::find(others.begin(), others.end(), feed);
    if (found == others.end())
        return;
    const int row = static_cast<int>(found - others.begin());
    others.erase(found);
    if (!node->mirrors(others))
        return;
    beginInsertRows(indexOf(node), row, row);
    node->children.insert(node->children.begin() + row, makeFeedNode(feed, node));
    endInsertRows();
}

void FeedsOutlineViewDataController::didUpdateCollections() {
    platform::assertMainThread();
    const auto switches = collectionSwitches(m_environment.defaults);
    const bool anyOn = std::any_of(switches.begin(), switches.end(), [](const auto& s) { return s.second; });
    Node* collections = collectionsGroupNode();
    if (!anyOn) {
        if (collections) {
            beginRemoveRows({}, 0, 0);
            m_root->children.erase(m_root->children.begin());
            endRemoveRows();
        }
        return;
    }
    auto makeItem = [](CollectionItemKind kind, Node* parent) {
        auto item = std::make_unique<Node>();
        item->type = Node::Type::collection;
        item->itemKind = kind;
        item->parent = parent;
        return item;
    };
    if (!collections) {
        auto group = std::make_unique<Node>();
        group->type = Node::Type::collectionGroup;
        group->groupKind = CollectionGroupKind::collections;
        group->parent = m_root.get();
        for (const auto& [kind, isOn] : switches) {
            if (isOn)
                group->children.push_back(makeItem(kind, group.get()));
        }
        beginInsertRows({}, 0, 0);
        m_root->children.insert(m_root->children.begin(), std::move(group));
        endInsertRows();
        emit expandRequested(index(0, 0));
        return;
    }
    auto& items = collections->children;
    const QModelIndex groupIndex = indexOf(collections);
    // Removals from the end, so the earlier rows keep their numbers.
    for (auto it = switches.rbegin(); it != switches.rend(); ++it) {
        if (it->second)
            continue;
        const auto found = std::find_if(items.begin(), items.end(),
                                        [&](const auto& item) { return item->itemKind == it->first; });
        if (found == items.end())
            continue;
        const int row = static_cast<int>(found - items.begin());
        beginRemoveRows(groupIndex, row, row);
        items.erase(found);
        endRemoveRows();
    }
    int wanted = 0;
    for (const auto& [kind, isOn] : switches) {
        if (!isOn)
            continue;
        const bool isShown = std::any_of(items.begin(), items.end(),
                                         [&, k = kind](const auto& item) { return item->itemKind == k; });
        if (!isShown) {
            beginInsertRows(groupIndex, wanted, wanted);
            items.insert(items.begin() + wanted, makeItem(kind, collections));
            endInsertRows();
        }
        ++wanted;
    }
}

FeedsOutlineViewDataController::Node* FeedsOutlineViewDataController::nodeAt(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

QModelIndex FeedsOutlineViewDataController::indexOf(const Node* node) const {
    if (!node || node == m_root.get())
        return {};
    return createIndex(node->row(), 0, const_cast<Node*>(node));
}

QModelIndex FeedsOutlineViewDataController::index(int row, int column, const QModelIndex& parent) const {
    const Node* node = nodeAt(parent);
    if (row < 0 || column != 0 || row >= static_cast<int>(node->children.size()))
        return {};
    return createIndex(row, 0, node->children[static_cast<size_t>(row)].get());
}

QModelIndex FeedsOutlineViewDataController::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    return indexOf(nodeAt(child)->parent);
}

int FeedsOutlineViewDataController::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(nodeAt(parent)->children.size());
}

int FeedsOutlineViewDataController::columnCount(const QModelIndex& parent) const {
    (void)parent;
    return 1;
}

bool FeedsOutlineViewDataController::hasChildren(const QModelIndex& parent) const {
    const Node* node = nodeAt(parent);
    // The two group rows always open, even when empty.
    return node->type == Node::Type::collectionGroup || !node->children.empty();
}

int FeedsOutlineViewDataController::unreadCount(const Node& node) const {
    if (node.unread < 0) {
        node.unread = static_cast<int>(
            m_environment.feedsManager.articles(ArticleStateFilter::unread, node.feed).size());
    }
    return node.unread;
}

QVariant FeedsOutlineViewDataController::collectionData(const Node& node, int role) const {
    if (node.itemKind == CollectionItemKind::separator) {
        if (role == RowKindRole)
            return static_cast<int>(RowKind::separator);
        return role == Qt::SizeHintRole ? QVariant(QSize(0, separatorRowHeight)) : QVariant();
    }
    const CollectionEntityManager& manager = m_environment.collectionEntityManager;
    QString name;
    size_t count = 0;
    switch (node.itemKind) {
    case CollectionItemKind::today:
        name = manager.todayCollectionEntity()->name();
        count = manager.todayCollectionEntity()->entities().size();
        break;
    case CollectionItemKind::unread:
        name = manager.unreadArticlesCollectionEntity()->name();
        count = manager.unreadArticlesCollectionEntity()->entities().size();
        break;
    case CollectionItemKind::saved:
        name = manager.savedArticlesCollectionEntity()->name();
        count = manager.savedArticlesCollectionEntity()->entities().size();
        break;
    case CollectionItemKind::separator:
    case CollectionItemKind::feeds:
        break;
    }
    switch (role) {
    case Qt::DisplayRole:
        return name;
    case Qt::DecorationRole:
        return smartFolderIcon();
    case CounterRole:
        return counterText(count);
    case RowKindRole:
        return static_cast<int>(RowKind::collection);
    default:
        return {};
    }
}

QVariant FeedsOutlineViewDataController::feedData(const Node& node, int role) const {
    const Feed& feed = *node.feed;
    if (feed.kind() == Feed::Kind::separator) {
        if (role == RowKindRole)
            return static_cast<int>(RowKind::separator);
        return role == Qt::SizeHintRole ? QVariant(QSize(0, separatorRowHeight)) : QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
        return feed.name();
    case Qt::DecorationRole: {
        if (feed.kind() == Feed::Kind::group)
            return folderIcon();
        const auto item = std::static_pointer_cast<FeedItem>(node.feed);
        if (const auto data = item->feedImageData()) {
            if (const auto image = feedItemImage(item, *data))
                return *image;
        }
        const auto& generic = genericFeedImage();
        return generic ? *generic : QIcon();
    }
    case CounterRole:
        return counterText(static_cast<size_t>(unreadCount(node)));
    case RowKindRole:
        return static_cast<int>(RowKind::feed);
    default:
        return {};
    }
}

QVariant FeedsOutlineViewDataController::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const Node& node = *nodeAt(index);
    switch (node.type) {
    case Node::Type::collectionGroup:
        if (role == Qt::DisplayRole)
            return localizedString(node.groupKind == CollectionGroupKind::feeds
                                       ? QStringLiteral("Feeds")
                                       : QStringLiteral("Collections"));
        return role == RowKindRole ? QVariant(static_cast<int>(RowKind::collectionGroup)) : QVariant();
    case Node::Type::collection:
        return collectionData(node, role);
    case Node::Type::feed:
        return feedData(node, role);
    case Node::Type::root:
        break;
    }
    return {};
}

Qt::ItemFlags FeedsOutlineViewDataController::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    const Node& node = *nodeAt(index);
    switch (node.type) {
    case Node::Type::collectionGroup:
        return Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    case Node::Type::collection:
        return node.itemKind == CollectionItemKind::separator ? Qt::ItemIsEnabled
                                                              : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    case Node::Type::feed:
        switch (node.feed->kind()) {
        case Feed::Kind::separator:
            return Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
        case Feed::Kind::group:
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
        case Feed::Kind::item:
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
        }
        break;
    case Node::Type::root:
        break;
    }
    return Qt::NoItemFlags;
}
