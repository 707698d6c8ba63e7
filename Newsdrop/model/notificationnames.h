#pragma once

#include <QString>

// Every name posted on the program's notification centre, written once. The texts
// are the program's own and stay as they are. Objects are identities to compare,
// never to read.
namespace notificationnames {

// Object: the Feed added to, or changed in, the library by a sheet or an action.
// Never with user info.
inline const QString newFeedDidAddFeed = QStringLiteral("NewFeedWindowControllerDidAddFeed");
inline const QString newFeedDidUpdateFeed = QStringLiteral("NewFeedWindowControllerDidUpdateFeed");
// Object: the FeedItem whose parse finished; "newArticles": whether it brought any.
inline const QString syncDidReceiveNewArticles =
    QStringLiteral("UISyncDispatcherDidReceiveNewArticlesNotification");
// Object: the FeedItem whose icon arrived; "image": the icon.
inline const QString syncDidUpdateFeedItemImage = QStringLiteral("UISyncDispatcherDidUpdateFeedItemImage");
// Object: the article kept or let go.
inline const QString articlesDidSaveArticle = QStringLiteral("ArticlesManagerDidSaveArticleNotification");
inline const QString articlesDidUnsaveArticle = QStringLiteral("ArticlesManagerDidUnsaveArticleNotification");
// No object: the collection switches of the preferences changed.
inline const QString preferencesDidUpdateCollections =
    QStringLiteral("PreferencesCollectionsViewControllerDidUpdateCollections");

} // namespace notificationnames
