#pragma once

#include <QString>
#include <QStringList>

#include "model/feedsession.h"

namespace platform {
class KeyedArchiveClasses;
}

// How the library tree is recorded in a keyed archive: the class names the writer
// uses, and the registration that lets a reader build the nodes again.
namespace feedarchive {

inline const QString feedClass = QStringLiteral("Newsdrop.Feed");
inline const QString groupClass = QStringLiteral("Newsdrop.FeedGroup");
inline const QString itemClass = QStringLiteral("Newsdrop.FeedItem");
inline const QString separatorClass = QStringLiteral("Newsdrop.FeedSeparator");

// What a group's "groupList" may hold: any node, and text, which is skipped.
[[nodiscard]] QStringList groupListClasses();

// Registers the three node classes under their recorded names and under the plain
// names "FeedGroup", "FeedItem" and "FeedSeparator". Decoded subscriptions get their
// sessions from `sessionFactory` (default: real sessions).
void registerClasses(platform::KeyedArchiveClasses& classes, FeedSessionFactory sessionFactory = {});

} // namespace feedarchive
