#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/archive/archivevalue.h"
#include "platform/archive/keyedarchivable.h"
#include "platform/archive/keyedarchiveclasses.h"
#include "platform/archive/keyedarchiver.h"
#include "platform/archive/keyedunarchiver.h"
#include "platform/archive/plisterror.h"

// Small stand-ins for the library's classes, recorded under the names the library files
// use, so the archive layer is tested the way the model will use it.
namespace archivetest {

inline const QString feedClass = QStringLiteral("Newsdrop.Feed");
inline const QString groupClass = QStringLiteral("Newsdrop.FeedGroup");
inline const QString itemClass = QStringLiteral("Newsdrop.FeedItem");
inline const QString separatorClass = QStringLiteral("Newsdrop.FeedSeparator");
inline const QString articleClass = QStringLiteral("Newsdrop.FeedItemArticle");

struct Feed : platform::KeyedArchivable {
    QString name;
};

struct Separator : Feed {
    QStringList archiveClassNames() const override { return {separatorClass, feedClass}; }
    void encodeWithArchiver(platform::KeyedArchiver&) const override {}
};

struct Item : Feed {
    QString url;
    qint64 rate = 30;
    std::optional<platform::PlistErrorKind> rateError;

    QStringList archiveClassNames() const override { return {itemClass, feedClass}; }
    void encodeWithArchiver(platform::KeyedArchiver& archiver) const override {
        archiver.encodeString(QStringLiteral("feedName"), name);
        archiver.encodeString(QStringLiteral("feedURL"), url);
        archiver.encodeInteger(QStringLiteral("feedRefreshrate"), rate);
    }
    static std::shared_ptr<platform::KeyedArchivable> decode(platform::KeyedUnarchiver& unarchiver) {
        auto name = unarchiver.decodeString(QStringLiteral("feedName"));
        auto url = unarchiver.decodeString(QStringLiteral("feedURL"));
        if (!name || !url)
            return nullptr;
        auto item = std::make_shared<Item>();
        item->name = name.value();
        item->url = url.value();
        auto rate = unarchiver.decodeInteger(QStringLiteral("feedRefreshrate"));
        item->rate = rate.valueOr(30);
        if (!rate)
            item->rateError = rate.error().kind;
        return item;
    }
};

struct Group : Feed {
    std::vector<std::shared_ptr<Feed>> children;

    QStringList archiveClassNames() const override { return {groupClass, feedClass}; }
    void encodeWithArchiver(platform::KeyedArchiver& archiver) const override {
        archiver.encodeString(QStringLiteral("groupName"), name);
        platform::ArchiveArray list;
        for (const auto& child : children)
            list.push_back(platform::ArchiveValue::object(child));
        archiver.encodeArray(QStringLiteral("groupList"), list);
    }
    static std::shared_ptr<platform::KeyedArchivable> decode(platform::KeyedUnarchiver& unarchiver) {
        auto group = std::make_shared<Group>();
        group->name = unarchiver.decodeString(QStringLiteral("groupName")).valueOr({});
        auto list = unarchiver.decodeArray(QStringLiteral("groupList"), {feedClass});
        for (const auto& element : list.valueOr({})) {
            if (auto feed = element.objectAs<Feed>())
                group->children.push_back(feed);
        }
        return group;
    }
};

struct Article : platform::KeyedArchivable {
    QString identifier;
    QString title;
    platform::ArchiveArray links;
    std::shared_ptr<Item> feedItem;
    QByteArray blob;
    std::optional<platform::PlistDate> when;

    QStringList archiveClassNames() const override { return {articleClass}; }
    void encodeWithArchiver(platform::KeyedArchiver& archiver) const override {
        archiver.encodeString(QStringLiteral("id"), identifier);
        archiver.encodeString(QStringLiteral("title"), title);
        archiver.encodeArray(QStringLiteral("links"), links);
        archiver.encodeData(QStringLiteral("blob"), blob);
        if (when)
            archiver.encodeDate(QStringLiteral("when"), *when);
        if (feedItem)
            archiver.encodeObject(QStringLiteral("parentFeedItem"), platform::ArchiveValue::object(feedItem));
    }
    static std::shared_ptr<platform::KeyedArchivable> decode(platform::KeyedUnarchiver& unarchiver) {
        auto article = std::make_shared<Article>();
        article->identifier = unarchiver.decodeString(QStringLiteral("id")).valueOr({});
        article->title = unarchiver.decodeString(QStringLiteral("title")).valueOr({});
        article->links =
            unarchiver.decodeArray(QStringLiteral("links"), {QStringLiteral("NSDictionary")}).valueOr({});
        article->blob = unarchiver.decodeData(QStringLiteral("blob")).valueOr({});
        if (auto when = unarchiver.decodeDate(QStringLiteral("when")))
            article->when = when.value();
        article->feedItem = unarchiver.decodeObject(QStringLiteral("parentFeedItem"), {itemClass})
                                .valueOr({})
                                .objectAs<Item>();
        return article;
    }
};

// The classes as the library reader registers them, plain names included.
inline platform::KeyedArchiveClasses libraryClasses() {
    platform::KeyedArchiveClasses classes;
    classes.add(groupClass, {feedClass}, &Group::decode);
    classes.add(itemClass, {feedClass}, &Item::decode);
    classes.add(separatorClass, {feedClass},
                [](platform::KeyedUnarchiver&) { return std::make_shared<Separator>(); });
    classes.add(articleClass, {}, &Article::decode);
    for (const QString& plain : {QStringLiteral("FeedGroup"), QStringLiteral("FeedItem"),
                                 QStringLiteral("FeedSeparator"), QStringLiteral("FeedItemArticle")})
        classes.addAlias(plain, QStringLiteral("Newsdrop.") + plain);
    return classes;
}

inline const QStringList libraryRootClasses = {feedClass,
                                               groupClass,
                                               itemClass,
                                               separatorClass,
                                               QStringLiteral("NSMutableArray"),
                                               QStringLiteral("NSArray")};

} // namespace archivetest
