/*
 * Snapshots the live feed tree into immutable Node values once, in the constructor, and then
 * serves them in two forms: a length-prefixed text of every archived field, and a keyed archive.
 * fields() and archive() only read the shared Node tree. Neither touches the Feed objects it was
 * copied from. archive() wraps the copied top-level list in a made-up group node named by the
 * caller. Each Node then encodes itself and its children through the KeyedArchivable interface.
 */
#include "model/librarytreecopy.h"

#include "model/feedarchiving.h"
#include "model/feedgroup.h"
#include "model/feeditem.h"
#include "platform/archive/keyedarchivable.h"
#include "platform/archive/keyedarchiver.h"

// One entry of the copy; it archives as the live node does.
class LibraryTreeCopy::Node : public platform::KeyedArchivable {
  public:
    // Fields unused by a kind are passed empty: groups get default ItemFields, while items and
    // separators get an empty name and no children.
    Node(Feed::Kind nodeKind, QString name, std::vector<std::shared_ptr<Node>> nodes,
         feedarchive::ItemFields fields)
        : kind(nodeKind), groupName(std::move(name)), children(std::move(nodes)), item(std::move(fields)) {}

    // Builds one Node per feed in input order, recursing into each group's feeds so the result
    // mirrors the tree's nesting. An empty input yields an empty vector.
    static std::vector<std::shared_ptr<Node>> copy(const std::vector<FeedPtr>& feeds) {
        std::vector<std::shared_ptr<Node>> nodes;
        nodes.reserve(feeds.size());
        for (const FeedPtr& feed : feeds) {
            switch (feed->kind()) {
            case Feed::Kind::group: {
                // The static_cast relies on kind() matching the concrete class: a feed that
                // reports Kind::group must really be a FeedGroup.
                const auto& group = static_cast<const FeedGroup&>(*feed);
                nodes.push_back(std::make_shared<Node>(Feed::Kind::group, group.name(), copy(group.feeds()),
                                                       feedarchive::ItemFields{}));
                break;
            }
            case Feed::Kind::item:
                nodes.push_back(std::make_shared<Node>(Feed::Kind::item, QString(),
                                                       std::vector<std::shared_ptr<Node>>{},
                                                       static_cast<const FeedItem&>(*feed).archivedFields()));
                break;
            case Feed::Kind::separator:
                nodes.push_back(std::make_shared<Node>(Feed::Kind::separator, QString(),
                                                       std::vector<std::shared_ptr<Node>>{},
                                                       feedarchive::ItemFields{}));
                break;
            }
        }
        return nodes;
    }

    // Each field is written as its UTF-16 length, a colon and the text, so the result reads only
    // one way. For example, name "ab" then url "c" gives "2:ab1:c", while "a" then "bc" gives
    // "1:a2:bc". Each list starts with its own count, so an empty top list gives "1:0".
    static void appendFields(const std::vector<std::shared_ptr<Node>>& nodes, QString& fields) {
        const auto field = [&fields](const QString& text) {
            fields += QString::number(text.size());
            fields += QLatin1Char(':');
            fields += text;
        };
        field(QString::number(nodes.size()));
        for (const auto& node : nodes) {
            switch (node->kind) {
            case Feed::Kind::group:
                field(QStringLiteral("g"));
                field(node->groupName);
                // A group's children follow its name at once, as a nested list with its own count,
                // walked depth first.
                appendFields(node->children, fields);
                break;
            case Feed::Kind::item:
                field(QStringLiteral("i"));
                field(node->item.name);
                field(node->item.url);
                // The update rate is written as decimal text so that it takes the same
                // length-prefixed form as the other fields.
                field(QString::number(node->item.updateRate));
                field(node->item.username);
                field(node->item.uuid);
                break;
            case Feed::Kind::separator:
                field(QStringLiteral("s"));
                break;
            }
        }
    }

    // Returns the class chain with the most specific class first and the common feed class last.
    // Control reaches the separator return after the switch, which also covers any kind not
    // listed.
    [[nodiscard]] QStringList archiveClassNames() const override {
        switch (kind) {
        case Feed::Kind::group:
            return {feedarchive::groupClass, feedarchive::feedClass};
        case Feed::Kind::item:
            return {feedarchive::itemClass, feedarchive::feedClass};
        case Feed::Kind::separator:
            break;
        }
        return {feedarchive::separatorClass, feedarchive::feedClass};
    }

    // A group archives its children as object references to the child Nodes, and the archiver
    // encodes each child through this same method. A separator writes no keys, only its class
    // names.
    void encodeWithArchiver(platform::KeyedArchiver& archiver) const override {
        switch (kind) {
        case Feed::Kind::group: {
            platform::ArchiveArray list;
            list.reserve(children.size());
            for (const auto& child : children)
                list.push_back(platform::ArchiveValue::object(child));
            feedarchive::encodeGroup(archiver, groupName, list);
            break;
        }
        case Feed::Kind::item:
            feedarchive::encodeItem(archiver, item);
            break;
        case Feed::Kind::separator:
            break;
        }
    }

    // These are set once in the constructor and never changed, which lets m_feeds and the archive
    // root share the same Node pointers.
    const Feed::Kind kind;
    const QString groupName;
    const std::vector<std::shared_ptr<Node>> children;
    const feedarchive::ItemFields item;
};

// The whole copy is made here, before any call to fields() or archive().
LibraryTreeCopy::LibraryTreeCopy(const std::vector<FeedPtr>& feeds) : m_feeds(Node::copy(feeds)) {}

LibraryTreeCopy::~LibraryTreeCopy() = default;

QString LibraryTreeCopy::fields() const {
    QString fields;
    Node::appendFields(m_feeds, fields);
    return fields;
}

platform::PlistResult<QByteArray> LibraryTreeCopy::archive(const QString& rootName) const {
    // The root shares m_feeds' Node pointers rather than copying them. For example,
    // archive("Root") over two top-level feeds gives a group "Root" holding those two as its
    // children.
    const auto root = std::make_shared<Node>(Feed::Kind::group, rootName, m_feeds, feedarchive::ItemFields{});
    return platform::KeyedArchiver::archive(platform::ArchiveValue::object(root));
}
