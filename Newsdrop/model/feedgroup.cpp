/*
 * Keeps a group's ordered children and their parent links, and reads and writes the group's
 * record. insertChild and removeChild set or clear a child's parent as they change the list; the
 * two-argument constructor leaves parents as they are. fromArchive builds the group under a
 * shared_ptr before adding children, so that each decoded child gets it as parent, and turns every
 * unreadable part into a note rather than a failure.
 */
#include "model/feedgroup.h"

#include <algorithm>

#include "model/feedarchiving.h"
#include "platform/archive/keyedarchiver.h"
#include "platform/archive/keyedunarchiver.h"
#include "platform/console.h"
#include "platform/logging.h"

FeedGroup::FeedGroup(const QString& name) : Feed(name, Kind::group) {}

FeedGroup::FeedGroup(const QString& name, std::vector<FeedPtr> feeds)
    : Feed(name, Kind::group), m_feeds(std::move(feeds)) {}

// Only logs; the children are released with m_feeds, and their weak parent links then read empty.
FeedGroup::~FeedGroup() {
    if (platform::logging::library().isDebugEnabled())
        platform::printLine(QStringLiteral("Removing FeedGroup ") + name());
}

// A null feed is ignored. With three children, index 3 inserts at the end, while index 5 or -1
// appends as well.
void FeedGroup::insertChild(const FeedPtr& feed, qint64 index) {
    if (!feed)
        return;
    const auto count = static_cast<qint64>(m_feeds.size());
    if (index >= 0 && index <= count)
        m_feeds.insert(m_feeds.begin() + index, feed);
    else
        m_feeds.push_back(feed);
    // Empty when this group is not held by a shared_ptr (only while it is built).
    feed->setParent(std::static_pointer_cast<FeedGroup>(weak_from_this().lock()));
}

// Compares pointers, so another node with the same name is never removed in its place.
void FeedGroup::removeChild(const FeedPtr& feed) {
    const auto found = std::find(m_feeds.begin(), m_feeds.end(), feed);
    if (found == m_feeds.end())
        return;
    feed->setParent({});
    m_feeds.erase(found);
}

// Iterates a copy because removeChild erases from m_feeds, which would invalidate a loop over the
// list itself.
void FeedGroup::removeAllChildren() {
    const auto children = m_feeds;
    for (const auto& child : children)
        removeChild(child);
}

QStringList FeedGroup::archiveClassNames() const {
    return {feedarchive::groupClass, feedarchive::feedClass};
}

// Each child is wrapped as an object so the archiver writes it through its own class, recursing
// into nested groups.
void FeedGroup::encodeWithArchiver(platform::KeyedArchiver& archiver) const {
    platform::ArchiveArray list;
    list.reserve(m_feeds.size());
    for (const auto& child : m_feeds)
        list.push_back(platform::ArchiveValue::object(child));
    feedarchive::encodeGroup(archiver, name(), list);
}

// make_shared before any insert is what lets insertChild find this group through weak_from_this
// and set it as each child's parent.
std::shared_ptr<FeedGroup> FeedGroup::fromArchive(platform::KeyedUnarchiver& unarchiver) {
    const QString nameKey = QStringLiteral("groupName");
    const auto name = unarchiver.decodeString(nameKey);
    auto group = std::make_shared<FeedGroup>(name.valueOr({}));
    // An absent name is silently empty; only a name that is there but unreadable is noted.
    if (!name && unarchiver.containsKey(nameKey))
        unarchiver.noteSkipped(QStringLiteral("the name of a group (%1)").arg(name.error().description()));
    for (const QString& key : unarchiver.unknownKeys({nameKey, QStringLiteral("groupList")}))
        unarchiver.noteSkipped(
            QStringLiteral("the unknown field \"%1\" of group \"%2\"").arg(key, group->name()));
    // Every group record has its list, also an empty one; a damaged key name would
    // otherwise drop every entry of every group without a word.
    const auto list = unarchiver.decodeArray(QStringLiteral("groupList"), feedarchive::groupListClasses());
    if (!list)
        unarchiver.noteSkipped(QStringLiteral("the entries of group \"%1\" (%2)")
                                   .arg(group->name(), list.error().description()));
    const platform::ArchiveArray elements = list.valueOr({});
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // Inserting at the current size appends, keeping the archived order. Entries are numbered
        // from 1 in the note, so the third element reads "entry 3".
        if (auto feed = elements[i].objectAs<Feed>())
            group->insertChild(feed, static_cast<qint64>(group->feeds().size()));
        else
            unarchiver.noteSkipped(
                QStringLiteral("entry %1 of group \"%2\": no readable subscription, group or "
                               "separator (a subscription needs its name and address)")
                    .arg(i + 1)
                    .arg(group->name()));
    }
    return group;
}
