#include "browser/feeds/feedsoutlinerowdata.h"

#include <QApplication>
#include <QIcon>
#include <QSize>
#include <QStyle>

#include "model/collectionentitymanager.h"
#include "model/feeditem.h"
#include "model/feedsmanager.h"
#include "ui/feedimage.h"
#include "ui/localizedstrings.h"
#include "ui/statusicons.h"

using feedsoutline::CollectionGroupKind;
using feedsoutline::CollectionItemKind;
using feedsoutline::Node;
using feedsoutline::RowKind;

namespace {

constexpr int separatorRowHeight = 8;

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

QVariant separatorData(int role) {
    if (role == feedsoutline::RowKindRole)
        return static_cast<int>(RowKind::separator);
    return role == Qt::SizeHintRole ? QVariant(QSize(0, separatorRowHeight)) : QVariant();
}

} // namespace

FeedsOutlineRowData::FeedsOutlineRowData(const FeedsManager& feedsManager,
                                         const CollectionEntityManager& collectionEntityManager)
    : m_feedsManager(feedsManager), m_collectionEntityManager(collectionEntityManager) {}

int FeedsOutlineRowData::unreadCount(const Node& node) const {
    if (node.unread < 0)
        node.unread = static_cast<int>(m_feedsManager.articles(ArticleStateFilter::unread, node.feed).size());
    return node.unread;
}

QVariant FeedsOutlineRowData::collectionData(const Node& node, int role) const {
    if (node.itemKind == CollectionItemKind::separator)
        return separatorData(role);
    const CollectionEntityManager& manager = m_collectionEntityManager;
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
    case feedsoutline::CounterRole:
        return counterText(count);
    case feedsoutline::RowKindRole:
        return static_cast<int>(RowKind::collection);
    default:
        return {};
    }
}

QVariant FeedsOutlineRowData::feedData(const Node& node, int role) const {
    const Feed& feed = *node.feed;
    if (feed.kind() == Feed::Kind::separator)
        return separatorData(role);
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
    case feedsoutline::CounterRole:
        return counterText(static_cast<size_t>(unreadCount(node)));
    case feedsoutline::RowKindRole:
        return static_cast<int>(RowKind::feed);
    default:
        return {};
    }
}

QVariant FeedsOutlineRowData::data(const Node& node, int role) const {
    switch (node.type) {
    case Node::Type::collectionGroup:
        if (role == Qt::DisplayRole)
            return localizedString(node.groupKind == CollectionGroupKind::feeds
                                       ? QStringLiteral("Feeds")
                                       : QStringLiteral("Collections"));
        return role == feedsoutline::RowKindRole ? QVariant(static_cast<int>(RowKind::collectionGroup))
                                                 : QVariant();
    case Node::Type::collection:
        return collectionData(node, role);
    case Node::Type::feed:
        return feedData(node, role);
    case Node::Type::root:
        break;
    }
    return {};
}

Qt::ItemFlags FeedsOutlineRowData::flags(const Node& node) {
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
