/*
 * Writes the records of subscriptions and groups under fixed keys, and tells a class registry how
 * to rebuild each kind of node from its record. The keys written here are the ones
 * FeedItem::fromArchive and FeedGroup::fromArchive read back, so a key changed on one side must
 * change on the other.
 */
#include "model/feedarchiving.h"

#include "model/feedgroup.h"
#include "model/feeditem.h"
#include "model/feedseparator.h"
#include "platform/archive/keyedarchiveclasses.h"
#include "platform/archive/keyedarchiver.h"

namespace feedarchive {

// Allowing text next to nodes lets a list holding strings decode instead of failing as a whole.
QStringList groupListClasses() {
    return {feedClass, QStringLiteral("NSString")};
}

// The refresh key keeps its spelling "feedRefreshrate"; reading uses the same key.
void encodeItem(platform::KeyedArchiver& archiver, const ItemFields& fields) {
    archiver.encodeString(QStringLiteral("feedName"), fields.name);
    archiver.encodeString(QStringLiteral("feedURL"), fields.url);
    archiver.encodeInteger(QStringLiteral("feedRefreshrate"), fields.updateRate);
    archiver.encodeString(QStringLiteral("feedUsername"), fields.username);
    archiver.encodeString(QStringLiteral("feedUUID"), fields.uuid);
}

void encodeGroup(platform::KeyedArchiver& archiver, const QString& name,
                 const platform::ArchiveArray& children) {
    archiver.encodeString(QStringLiteral("groupName"), name);
    archiver.encodeArray(QStringLiteral("groupList"), children);
}

// The factory is moved into the item decoder once, so every subscription decoded through this
// registry gets its session from that same factory.
void registerClasses(platform::KeyedArchiveClasses& classes, FeedSessionFactory sessionFactory) {
    classes.add(groupClass, {feedClass},
                [](platform::KeyedUnarchiver& unarchiver) { return FeedGroup::fromArchive(unarchiver); });
    classes.add(itemClass, {feedClass},
                [factory = std::move(sessionFactory)](platform::KeyedUnarchiver& unarchiver) {
                    return FeedItem::fromArchive(unarchiver, factory);
                });
    // A separator has no fields, so its record's contents are never read.
    classes.add(separatorClass, {feedClass},
                [](platform::KeyedUnarchiver&) { return std::make_shared<FeedSeparator>(); });
    // The plain names decode with the same builders as the recorded names.
    classes.addAlias(QStringLiteral("FeedGroup"), groupClass);
    classes.addAlias(QStringLiteral("FeedItem"), itemClass);
    classes.addAlias(QStringLiteral("FeedSeparator"), separatorClass);
}

} // namespace feedarchive
