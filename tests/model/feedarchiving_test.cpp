/*
 * Tests the archiving of the feed tree: FeedItem, FeedGroup and FeedSeparator are written with
 * KeyedArchiver and read back with KeyedUnarchiver. The class table comes from
 * feedarchive::registerClasses, which is given fake sessions. RawRecord writes a record under any
 * class names with any fields, so a test can build the archives that an older or edited file would
 * hold. The tests check the exact keys an item writes and that no password is kept, plus the
 * fallbacks and failures when items decode. They also check that parents are restored in a tree,
 * that plain class names work, that a group never fails, and that a separator writes nothing.
 */
#include <gtest/gtest.h>
#include <functional>
#include <set>

#include "fakefeedsession.h"
#include "model/feedarchiving.h"
#include "model/feedgroup.h"
#include "model/feeditem.h"
#include "model/feedseparator.h"
#include "model/uuidtext.h"
#include "platform/archive/keyedarchiveclasses.h"
#include "platform/archive/keyedarchiver.h"
#include "platform/archive/keyedunarchiver.h"
#include "platform/archive/plistreader.h"

using platform::ArchiveValue;

namespace {

// A record written under any class name with any fields, to build the archives an
// older or edited file may hold.
struct RawRecord : platform::KeyedArchivable {
    QStringList names;
    std::function<void(platform::KeyedArchiver&)> fields;

    RawRecord(QStringList classNames, std::function<void(platform::KeyedArchiver&)> write)
        : names(std::move(classNames)), fields(std::move(write)) {}
    QStringList archiveClassNames() const override { return names; }
    void encodeWithArchiver(platform::KeyedArchiver& archiver) const override { fields(archiver); }
};

std::shared_ptr<RawRecord> record(const QString& className,
                                  std::function<void(platform::KeyedArchiver&)> write) {
    return std::make_shared<RawRecord>(QStringList{className, feedarchive::feedClass}, std::move(write));
}

// The root classes unarchive accepts: a feed record or an array.
const QStringList rootClasses = {feedarchive::feedClass, "NSArray", "NSMutableArray"};

class FeedArchivingTest : public ::testing::Test {
  protected:
    FeedArchivingTest() { feedarchive::registerClasses(classes, sessions.factory()); }

    // EXPECT and not ASSERT, then valueOr, so a failed step records a failure and hands back an
    // empty value to the calling test.
    QByteArray archive(const std::shared_ptr<platform::KeyedArchivable>& root) {
        auto bytes = platform::KeyedArchiver::archive(ArchiveValue::object(root));
        EXPECT_TRUE(bytes.ok()) << bytes.error().description().toStdString();
        return bytes.valueOr({});
    }
    ArchiveValue unarchive(const QByteArray& bytes) {
        auto value = platform::KeyedUnarchiver::unarchive(bytes, classes, rootClasses);
        EXPECT_TRUE(value.ok()) << value.error().description().toStdString();
        return value.valueOr({});
    }
    template <typename T>
    std::shared_ptr<T> roundTrip(const std::shared_ptr<platform::KeyedArchivable>& root) {
        return unarchive(archive(root)).objectAs<T>();
    }

    FakeSessions sessions;
    platform::KeyedArchiveClasses classes;
};

} // namespace

TEST_F(FeedArchivingTest, ItemWritesExactlyItsFiveKeysAndNoPassword) {
    // Built with an empty name and a URL that contains a space, to test the name fallback and URL
    // encoding.
    auto item =
        FeedItem::create("", QUrl("https://example.org/a b"), 45, "reader", "hunter2", sessions.factory());
    sessions.made.back()->feed()->setTitle("From the feed");
    const QByteArray bytes = archive(item);

    const auto plist = platform::readPropertyList(bytes);
    ASSERT_TRUE(plist.ok());
    const platform::PlistValue* itemRecord = nullptr;
    // The item's record is the one dictionary in $objects that has a feedName key.
    for (const auto& object : plist.value().find("$objects")->toArray()) {
        if (object.type() == platform::PlistValue::Type::Dictionary && object.find("feedName"))
            itemRecord = &object;
    }
    ASSERT_NE(itemRecord, nullptr);
    std::set<QString> keys;
    for (const auto& [key, value] : itemRecord->toDictionary())
        keys.insert(key);
    // $class plus exactly five keys; no password key is written.
    EXPECT_EQ(keys, (std::set<QString>{"$class", "feedName", "feedURL", "feedRefreshrate", "feedUsername",
                                       "feedUUID"}));
    // The password text appears nowhere in the archive bytes.
    EXPECT_FALSE(bytes.contains("hunter2"));

    auto back = unarchive(bytes).objectAs<FeedItem>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), "From the feed") << "an empty stored name is written as the feed's title";
    // The space in the path comes back percent-encoded.
    EXPECT_EQ(back->vellumSession().url().toString(QUrl::FullyEncoded), "https://example.org/a%20b");
    EXPECT_EQ(back->updateRate(), 45);
    EXPECT_EQ(back->username(), "reader");
    EXPECT_EQ(back->uuid(), item->uuid());
    EXPECT_TRUE(back->password().isEmpty());
    // Neither the delegate nor the session timer is stored, so both come back null.
    EXPECT_EQ(back->delegate(), nullptr);
    EXPECT_EQ(back->vellumSessionTimer(), nullptr);

    // One that never loaded is shown by its host, but the host is not kept as its
    // name: the title still shows once the feed loads.
    auto nameless = roundTrip<FeedItem>(
        FeedItem::create("", QUrl("https://news.example/f"), 30, {}, {}, sessions.factory()));
    ASSERT_TRUE(nameless);
    EXPECT_EQ(nameless->name(), "news.example");
    // knownName stays empty, which shows the host is only a fallback for display.
    EXPECT_EQ(nameless->knownName(), "");
}

TEST_F(FeedArchivingTest, ItemDecodingFallsBackOrFails) {
    const QString goodUuid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
    struct Row {
        const char* what;
        std::function<void(platform::KeyedArchiver&)> fields;
        bool decodes;
        // The defaults (rate 30, empty user name, new UUID) are what a row expects when a key is
        // missing or has the wrong type.
        qint64 rate = 30;
        QString username = QString();
        bool keepsUuid = false;
    } rows[] = {
        {"all five",
         [&](auto& a) {
             a.encodeString("feedName", "N");
             a.encodeString("feedURL", "https://example.org/f");
             a.encodeInteger("feedRefreshrate", 5);
             a.encodeString("feedUsername", "u");
             a.encodeString("feedUUID", goodUuid);
         },
         true, 5, "u", true},
        // Fallbacks for the three optional keys.
        {"only name and URL",
         [](auto& a) {
             a.encodeString("feedName", "N");
             a.encodeString("feedURL", "https://example.org/f");
         },
         true},
        {"rate as text, user name as number, lower-case uuid",
         [](auto& a) {
             a.encodeString("feedName", "N");
             a.encodeString("feedURL", "https://example.org/f");
             a.encodeString("feedRefreshrate", "5");
             a.encodeInteger("feedUsername", 7);
             // The lower-case form does not keep the UUID: the row expects keepsUuid false.
             a.encodeString("feedUUID", "6f9619ff-8b86-d011-b42d-00c04fc964ff");
         },
         true},
        {"rate as a real",
         [](auto& a) {
             a.encodeString("feedName", "N");
             a.encodeString("feedURL", "https://example.org/f");
             // 12.9 becomes 12: the fraction is dropped, not rounded.
             a.encodeReal("feedRefreshrate", 12.9);
         },
         true, 12},
        // Name and URL are required.
        {"no name", [](auto& a) { a.encodeString("feedURL", "https://example.org/f"); }, false},
        {"name not text",
         [](auto& a) {
             a.encodeInteger("feedName", 1);
             a.encodeString("feedURL", "https://example.org/f");
         },
         false},
        {"no URL", [](auto& a) { a.encodeString("feedName", "N"); }, false},
        {"URL that does not parse",
         [](auto& a) {
             a.encodeString("feedName", "N");
             a.encodeString("feedURL", "http://exa mple.org/");
         },
         false},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto group = std::make_shared<FeedGroup>("root");
        // The item is wrapped in a group because a failed item is only dropped from its group, so
        // the group's child count shows whether the item decoded.
        auto raw = record(feedarchive::itemClass, row.fields);
        auto rootRecord = record(feedarchive::groupClass, [raw](auto& a) {
            a.encodeString("groupName", "root");
            a.encodeArray("groupList", {ArchiveValue::object(raw)});
        });
        auto decoded = unarchive(archive(rootRecord)).objectAs<FeedGroup>();
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->feeds().size(), row.decodes ? 1u : 0u) << "a failed item is left out of its group";
        if (!row.decodes)
            continue;
        auto item = std::dynamic_pointer_cast<FeedItem>(decoded->feeds()[0]);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->updateRate(), row.rate);
        EXPECT_EQ(item->username(), row.username);
        // The decoded UUID matches the written text only in the row that stores it in upper case.
        EXPECT_EQ(model::uuidText(item->uuid()) == goodUuid, row.keepsUuid);
    }
}

TEST_F(FeedArchivingTest, TreeRoundTripsWithParentsAndPlainClassNames) {
    auto root = std::make_shared<FeedGroup>("__SAVED_FEED_GROUP__");
    auto inner = std::make_shared<FeedGroup>("Inner");
    // An index of -1 appends, so the children come back in insertion order.
    root->insertChild(FeedItem::create("A", QUrl("https://example.org/a"), 30, {}, {}, sessions.factory()),
                      -1);
    root->insertChild(std::make_shared<FeedSeparator>(), -1);
    root->insertChild(inner, -1);
    inner->insertChild(FeedItem::create("B", QUrl("https://example.org/b"), 60, {}, {}, sessions.factory()),
                       -1);

    auto back = roundTrip<FeedGroup>(root);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), "__SAVED_FEED_GROUP__");
    ASSERT_EQ(back->feeds().size(), 3u);
    EXPECT_EQ(back->feeds()[0]->name(), "A");
    EXPECT_EQ(back->feeds()[1]->kind(), Feed::Kind::separator);
    auto backInner = std::dynamic_pointer_cast<FeedGroup>(back->feeds()[2]);
    ASSERT_TRUE(backInner);
    // Parents point to the decoded objects, not to the originals.
    EXPECT_EQ(backInner->parent(), back);
    ASSERT_EQ(backInner->feeds().size(), 1u);
    EXPECT_EQ(backInner->feeds()[0]->parent(), backInner);

    // Records written under the plain class names read the same way.
    auto plainItem = std::make_shared<RawRecord>(QStringList{"FeedItem"}, [](auto& a) {
        a.encodeString("feedName", "Plain");
        a.encodeString("feedURL", "https://example.org/p");
    });
    auto plainSeparator = std::make_shared<RawRecord>(QStringList{"FeedSeparator"}, [](auto&) {});
    auto plainRoot = std::make_shared<RawRecord>(QStringList{"FeedGroup"}, [=](auto& a) {
        a.encodeString("groupName", "plain");
        a.encodeArray("groupList", {ArchiveValue::object(plainItem), ArchiveValue::object(plainSeparator)});
    });
    auto plain = unarchive(archive(plainRoot)).objectAs<FeedGroup>();
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->feeds().size(), 2u);
    EXPECT_EQ(plain->feeds()[0]->name(), "Plain");
    EXPECT_EQ(plain->feeds()[1]->kind(), Feed::Kind::separator);
}

TEST_F(FeedArchivingTest, GroupDecodingNeverFails) {
    auto separator = std::make_shared<FeedSeparator>();
    auto item = FeedItem::create("I", QUrl("https://example.org/i"), 30, {}, {}, sessions.factory());
    struct Row {
        const char* what;
        std::function<void(platform::KeyedArchiver&)> fields;
        QString name;
        size_t children;
    } rows[] = {
        {"empty record", [](auto&) {}, "", 0},
        {"name not text, list not an array",
         [](auto& a) {
             a.encodeInteger("groupName", 3);
             a.encodeString("groupList", "nope");
         },
         "", 0},
        // Text elements are skipped; each feed is appended with the group as parent.
        {"text among two feeds",
         [&](auto& a) {
             a.encodeString("groupName", "G");
             // The stray text element is skipped, leaving the separator and the item.
             a.encodeArray("groupList", {ArchiveValue::string("stray"), ArchiveValue::object(separator),
                                         ArchiveValue::object(item)});
         },
         "G", 2},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto group = unarchive(archive(record(feedarchive::groupClass, row.fields))).objectAs<FeedGroup>();
        ASSERT_TRUE(group);
        EXPECT_EQ(group->name(), row.name);
        ASSERT_EQ(group->feeds().size(), row.children);
        // Each child that was kept has the decoded group as its parent.
        for (const auto& child : group->feeds())
            EXPECT_EQ(child->parent(), group);
    }
}

TEST_F(FeedArchivingTest, SeparatorWritesNothingAndReadsFromAnyRecord) {
    auto bytes = archive(std::make_shared<FeedSeparator>());
    const auto plist = platform::readPropertyList(bytes);
    ASSERT_TRUE(plist.ok());
    const auto& objects = plist.value().find("$objects")->toArray();
    ASSERT_GE(objects.size(), 2u);
    // The separator's record holds nothing but its $class key.
    EXPECT_EQ(objects[1].toDictionary().size(), 1u) << "only $class";

    // Keys that mean nothing to a separator are ignored when it decodes.
    auto cluttered = record(feedarchive::separatorClass, [](auto& a) {
        a.encodeString("groupName", "ignored");
        a.encodeInteger("x", 1);
    });
    auto back = unarchive(archive(cluttered)).objectAs<FeedSeparator>();
    ASSERT_TRUE(back);
    // A separator's name is empty whatever the record holds.
    EXPECT_EQ(back->name(), "");
}
