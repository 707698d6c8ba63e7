#pragma once

#include <QString>
#include <QStringList>

#include "model/feedsession.h"
#include "platform/archive/archivevalue.h"

namespace platform {
class KeyedArchiveClasses;
class KeyedArchiver;
} // namespace platform

// How the library tree is recorded in a keyed archive: the class names the writer
// uses, and the registration that lets a reader build the nodes again.
namespace feedarchive {

inline const QString feedClass = QStringLiteral("Newsdrop.Feed");
inline const QString groupClass = QStringLiteral("Newsdrop.FeedGroup");
inline const QString itemClass = QStringLiteral("Newsdrop.FeedItem");
inline const QString separatorClass = QStringLiteral("Newsdrop.FeedSeparator");

// What a group's "groupList" may hold: any node, and text, which is skipped.
[[nodiscard]] QStringList groupListClasses();

// A subscription's record, as text: what FeedItem archives, and what a copy of the
// tree made for a save holds.
struct ItemFields {
    QString name;
    QString url;
    qint64 updateRate = 0;
    QString username;
    QString uuid;
};

// The records of a subscription and a group; the live nodes and the copies write
// the same bytes through these.
void encodeItem(platform::KeyedArchiver& archiver, const ItemFields& fields);
void encodeGroup(platform::KeyedArchiver& archiver, const QString& name,
                 const platform::ArchiveArray& children);

// Registers the three node classes under their recorded names and under the plain
// names "FeedGroup", "FeedItem" and "FeedSeparator". Decoded subscriptions get their
// sessions from `sessionFactory` (default: real sessions).
void registerClasses(platform::KeyedArchiveClasses& classes, FeedSessionFactory sessionFactory = {});

} // namespace feedarchive
