#pragma once

#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <vector>

#include "model/feedgroup.h"
#include "model/feeditem.h"
#include "model/feeditemarticle.h"
#include "model/feedseparator.h"
#include "model/feedsmanager.h"
#include "model/inertfeedsession.h"
#include "model/savedarticlesmanager.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"

namespace browsertest {

struct Article {
    QString title;
    bool isRead = false;
};

// A subscription that never fetches, holding one article per row; the entry key is
// the title.
inline FeedItemPtr makeItem(const QString& name, const std::vector<Article>& rows = {}) {
    static int made = 0;
    FeedItemPtr item = FeedItem::create(name, QUrl("http://127.0.0.1/feed" + QString::number(++made)), 30, {},
                                        {}, InertFeedSession::factory());
    std::vector<FeedItemArticlePtr> articles;
    for (const Article& row : rows) {
        auto entry = std::make_shared<VellumEntry>();
        entry->setTitle(row.title);
        entry->setIdentifier(row.title);
        entry->setState(row.isRead ? VellumEntry::State::read : VellumEntry::State::unread);
        articles.push_back(std::make_shared<FeedItemArticle>(entry, item));
    }
    item->setArticles(std::move(articles));
    return item;
}

inline FeedGroupPtr makeGroup(const QString& name, const std::vector<FeedPtr>& children) {
    auto group = std::make_shared<FeedGroup>(name);
    for (const FeedPtr& child : children)
        group->insertChild(child, -1);
    return group;
}

// An article outside the library, as the saved-articles archive gives one back.
inline FeedItemArticlePtr orphanArticle(const QString& title, bool isRead = false) {
    auto entry = std::make_shared<VellumEntry>();
    entry->setTitle(title);
    entry->setIdentifier(title);
    entry->setState(isRead ? VellumEntry::State::read : VellumEntry::State::unread);
    return std::make_shared<FeedItemArticle>(entry, std::weak_ptr<FeedItem>());
}

// What the browser's windows read: a library, saved articles, preferences and a
// notification centre of their own, in a temporary folder.
struct Library {
    QTemporaryDir folder;
    FeedsManager feedsManager;
    SavedArticlesManager savedArticlesManager{folder.path()};
    platform::UserDefaults defaults{folder.filePath("test.conf")};
    platform::NotificationCenter notificationCenter;
};

} // namespace browsertest
