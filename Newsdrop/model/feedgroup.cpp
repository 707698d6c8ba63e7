#include "model/feedgroup.h"

#include <algorithm>

#include "model/feedarchiving.h"
#include "platform/archive/keyedarchiver.h"
#include "platform/archive/keyedunarchiver.h"
#include "platform/console.h"

FeedGroup::FeedGroup(const QString& name) : Feed(name, Kind::group) {}

FeedGroup::~FeedGroup() {
    platform::printLine(QStringLiteral("Removing FeedGroup ") + name());
}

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

void FeedGroup::removeChild(const FeedPtr& feed) {
    const auto found = std::find(m_feeds.begin(), m_feeds.end(), feed);
    if (found == m_feeds.end())
        return;
    feed->setParent({});
    m_feeds.erase(found);
}

void FeedGroup::removeAllChildren() {
    const auto children = m_feeds;
    for (const auto& child : children)
        removeChild(child);
}

QStringList FeedGroup::archiveClassNames() const {
    return {feedarchive::groupClass, feedarchive::feedClass};
}

void FeedGroup::encodeWithArchiver(platform::KeyedArchiver& archiver) const {
    archiver.encodeString(QStringLiteral("groupName"), name());
    platform::ArchiveArray list;
    list.reserve(m_feeds.size());
    for (const auto& child : m_feeds)
        list.push_back(platform::ArchiveValue::object(child));
    archiver.encodeArray(QStringLiteral("groupList"), list);
}

std::shared_ptr<FeedGroup> FeedGroup::fromArchive(platform::KeyedUnarchiver& unarchiver) {
    auto group =
        std::make_shared<FeedGroup>(unarchiver.decodeString(QStringLiteral("groupName")).valueOr({}));
    const auto list = unarchiver.decodeArray(QStringLiteral("groupList"), feedarchive::groupListClasses());
    for (const auto& element : list.valueOr({})) {
        if (auto feed = element.objectAs<Feed>())
            group->insertChild(feed, static_cast<qint64>(group->feeds().size()));
    }
    return group;
}
