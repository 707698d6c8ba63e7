#include "browser/feeds/feedsoutlineviewdatacontroller.h"

#include <QMimeData>
#include <algorithm>

#include "model/feeditem.h"
#include "model/feedsmanager.h"
#include "model/notificationnames.h"
#include "platform/mainqueue.h"

using Node = feedsoutline::Node;

FeedsOutlineViewDataController::FeedsOutlineViewDataController(Environment environment, QObject* parent)
    : QAbstractItemModel(parent), m_environment(std::move(environment)), m_mirror(m_environment.feedsManager),
      m_rowData(m_environment.feedsManager, m_environment.collectionEntityManager),
      m_dragDrop({*this, m_environment.feedsManager,
                  [this](const FeedGroupPtr& group) {
                      if (group)
                          refreshFeedRow(group);
                      else
                          refreshNode(m_mirror.feedsGroupNode());
                  },
                  m_environment.requestMenuUpdate}) {
    m_mirror.rebuildCollections(feedsoutline::collectionSwitches(m_environment.defaults));
    m_mirror.fillFeedsGroup();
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
        // The object only identifies the article.
        refreshRow(m_mirror.shownItemWithArticle(n.object));
    });
    observe(notificationnames::newFeedDidAddFeed, [this](const platform::Notification& n) {
        if (const FeedPtr feed = m_mirror.libraryFeed(n.object))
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
    m_mirror.rebuildCollections(feedsoutline::collectionSwitches(m_environment.defaults));
    m_mirror.fillFeedsGroup();
    endResetModel();
}

// The tree's announcements. Each "will" checks that the rows still mirror the list
// it names; when an unannounced change put them behind, the announced change cannot
// be mapped onto them, so the feeds are read again in a reset instead.

void FeedsOutlineViewDataController::beginFallbackReset() {
    beginResetModel();
    m_isResetting = true;
}

Node* FeedsOutlineViewDataController::changingList(const FeedGroupPtr& group) {
    Node* node = m_mirror.listNode(group);
    if (node && !node->mirrors(m_mirror.liveList(group))) {
        beginFallbackReset();
        return nullptr;
    }
    return node;
}

Node* FeedsOutlineViewDataController::changedList(const FeedGroupPtr& group) {
    if (m_isResetting) {
        feedsWereReset();
        return nullptr;
    }
    return m_mirror.listNode(group);
}

void FeedsOutlineViewDataController::feedsWillBeInserted(const FeedGroupPtr& group, int first, int last) {
    if (Node* node = changingList(group))
        beginInsertRows(indexOf(node), first, last);
}

void FeedsOutlineViewDataController::feedsWereInserted(const FeedGroupPtr& group, int first, int last) {
    Node* node = changedList(group);
    if (!node)
        return;
    m_mirror.insertFeeds(*node, group, first, last);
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
    m_mirror.removeFeeds(*node, first, last);
    endRemoveRows();
    // The groups around it count fewer articles now.
    refreshChain(node);
}

void FeedsOutlineViewDataController::feedWillMove(const FeedGroupPtr& sourceGroup, int sourceRow,
                                                  const FeedGroupPtr& destinationGroup, int destinationRow) {
    Node* source = m_mirror.listNode(sourceGroup);
    Node* destination = m_mirror.listNode(destinationGroup);
    if (!source && !destination)
        return;
    if (!source || !destination || !source->mirrors(m_mirror.liveList(sourceGroup)) ||
        !destination->mirrors(m_mirror.liveList(destinationGroup)) ||
        !beginMoveRows(indexOf(source), sourceRow, sourceRow, indexOf(destination), destinationRow)) {
        beginFallbackReset();
    }
}

void FeedsOutlineViewDataController::feedDidMove(const FeedGroupPtr& sourceGroup, int sourceRow,
                                                 const FeedGroupPtr& destinationGroup, int destinationRow) {
    Node* source = changedList(sourceGroup);
    Node* destination = source ? m_mirror.listNode(destinationGroup) : nullptr;
    if (!source || !destination)
        return;
    m_mirror.moveFeed(*source, sourceRow, *destination, destinationRow);
    endMoveRows();
    refreshChain(source);
    refreshChain(destination);
}

void FeedsOutlineViewDataController::feedsWillBeReset() {
    beginResetModel();
    m_isResetting = true;
}

void FeedsOutlineViewDataController::feedsWereReset() {
    m_mirror.fillFeedsGroup();
    m_isResetting = false;
    endResetModel();
}

QModelIndex FeedsOutlineViewDataController::indexForFeed(const FeedPtr& feed) const {
    return feed ? indexOf(m_mirror.nodeFor(feed.get())) : QModelIndex();
}

QModelIndex FeedsOutlineViewDataController::collectionGroupIndex(CollectionGroupKind kind) const {
    return indexOf(kind == CollectionGroupKind::feeds ? m_mirror.feedsGroupNode()
                                                      : m_mirror.collectionsGroupNode());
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
    const Node* node = m_mirror.nodeFor(static_cast<const Feed*>(object));
    return node ? node->feed : nullptr;
}

void FeedsOutlineViewDataController::refreshNode(const Node* node) {
    node->unread = -1;
    const QModelIndex index = indexOf(node);
    emit dataChanged(index, index);
}

void FeedsOutlineViewDataController::refreshFeedRow(const FeedPtr& feed) {
    if (const Node* node = m_mirror.nodeFor(feed.get()))
        refreshNode(node);
}

void FeedsOutlineViewDataController::reloadCollectionItems() {
    if (const Node* collections = m_mirror.collectionsGroupNode()) {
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
    if (feed)
        refreshChain(m_mirror.nodeFor(feed.get()));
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
    if (!feed || m_mirror.nodeFor(feed.get()))
        return;
    const FeedGroupPtr group = feed->parent();
    Node* node = m_mirror.listNode(group);
    if (!node)
        return;
    const int row = m_mirror.missingRow(*node, group, feed);
    if (row < 0)
        return;
    beginInsertRows(indexOf(node), row, row);
    m_mirror.insertFeed(*node, row, feed);
    endInsertRows();
}

void FeedsOutlineViewDataController::didUpdateCollections() {
    platform::assertMainThread();
    const auto switches = feedsoutline::collectionSwitches(m_environment.defaults);
    const bool anyOn = std::any_of(switches.begin(), switches.end(), [](const auto& s) { return s.second; });
    Node* root = m_mirror.root();
    Node* collections = m_mirror.collectionsGroupNode();
    if (!anyOn) {
        if (collections) {
            beginRemoveRows({}, 0, 0);
            root->children.erase(root->children.begin());
            endRemoveRows();
        }
        return;
    }
    if (!collections) {
        auto group = FeedsOutlineMirror::makeCollectionsGroup(switches, root);
        beginInsertRows({}, 0, 0);
        root->children.insert(root->children.begin(), std::move(group));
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
            items.insert(items.begin() + wanted, FeedsOutlineMirror::makeCollectionItem(kind, collections));
            endInsertRows();
        }
        ++wanted;
    }
}

Node* FeedsOutlineViewDataController::nodeAt(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_mirror.root();
}

QModelIndex FeedsOutlineViewDataController::indexOf(const Node* node) const {
    if (!node || node == m_mirror.root())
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

QVariant FeedsOutlineViewDataController::data(const QModelIndex& index, int role) const {
    return index.isValid() ? m_rowData.data(*nodeAt(index), role) : QVariant();
}

Qt::ItemFlags FeedsOutlineViewDataController::flags(const QModelIndex& index) const {
    return index.isValid() ? FeedsOutlineRowData::flags(*nodeAt(index)) : Qt::ItemIsDropEnabled;
}

// Drag and drop, handed to FeedsOutlineDragDrop.

QStringList FeedsOutlineViewDataController::mimeTypes() const {
    return {pasteboardType};
}

QMimeData* FeedsOutlineViewDataController::mimeData(const QModelIndexList& indexes) const {
    if (!m_dragDrop.canDrag(indexes))
        return nullptr;
    auto* data = new QMimeData;
    data->setData(pasteboardType, QByteArray());
    return data;
}

Qt::DropActions FeedsOutlineViewDataController::supportedDragActions() const {
    return Qt::MoveAction;
}

Qt::DropActions FeedsOutlineViewDataController::supportedDropActions() const {
    return Qt::MoveAction;
}

bool FeedsOutlineViewDataController::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                                     int column, const QModelIndex& parent) const {
    (void)column;
    return action == Qt::MoveAction && m_dragDrop.validateDrop(data, parent, row);
}

bool FeedsOutlineViewDataController::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                                  int column, const QModelIndex& parent) {
    (void)action;
    (void)column;
    return m_dragDrop.acceptDrop(data, parent, row);
}
