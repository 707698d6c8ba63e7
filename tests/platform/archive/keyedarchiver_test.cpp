#include <gtest/gtest.h>
#include <limits>

#include "archive/archivetestclasses.h"
#include "platform/archive/keyedarchiver.h"
#include "platform/archive/keyedunarchiver.h"
#include "platform/archive/plistreader.h"

using platform::ArchiveValue;
using platform::PlistErrorKind;
using platform::PlistValue;

namespace {

ArchiveValue archiveString(const char* text) {
    return ArchiveValue::string(QString::fromUtf8(text));
}

std::shared_ptr<archivetest::Item> makeItem(const char* name, qint64 rate) {
    auto item = std::make_shared<archivetest::Item>();
    item->name = QString::fromUtf8(name);
    item->url = QStringLiteral("https://example.org/") + item->name;
    item->rate = rate;
    return item;
}

} // namespace

TEST(KeyedArchiveRoundTrip, KeepsNestedPlainValues) {
    const ArchiveValue tree = ArchiveValue::dictionary({
        {"text", archiveString("\U0001F4F0 \u00e9 \u4e2d")},
        {"limits", ArchiveValue::array({ArchiveValue::integer(std::numeric_limits<qint64>::min()),
                                        ArchiveValue::integer(std::numeric_limits<qint64>::max()),
                                        ArchiveValue::integer(0)})},
        {"flags", ArchiveValue::array({ArchiveValue::boolean(true), ArchiveValue::boolean(false)})},
        {"bytes", ArchiveValue::data(QByteArray("\x00\xff", 2))},
        {"real", ArchiveValue::real(-0.125)},
        {"when", ArchiveValue::date(platform::PlistDate{-0.5})},
        {"nil", ArchiveValue()},
        {"nested",
         ArchiveValue::array({ArchiveValue::dictionary(
                                  {{"k", ArchiveValue::array({archiveString("a"), archiveString("a")})}}),
                              ArchiveValue::array({})})},
        {"$null", archiveString("$null")},
    });
    const auto bytes = platform::KeyedArchiver::archive(tree);
    ASSERT_TRUE(bytes.ok()) << bytes.error().description().toStdString();
    const auto read = platform::KeyedUnarchiver::unarchive(bytes.value(), archivetest::libraryClasses(),
                                                           {"NSDictionary", "NSArray", "NSDate"});
    ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
    EXPECT_EQ(read.value(), tree);
}

TEST(KeyedArchiveRoundTrip, KeepsObjectsAndTheirIdentity) {
    auto shared = makeItem("shared \U0001F600", std::numeric_limits<qint64>::max());
    auto inner = std::make_shared<archivetest::Group>();
    inner->name = QStringLiteral("inner");
    inner->children = {shared, std::make_shared<archivetest::Separator>()};
    auto root = std::make_shared<archivetest::Group>();
    root->name = QStringLiteral("__SAVED_FEED_GROUP__");
    root->children = {shared, inner, makeItem("other", std::numeric_limits<qint64>::min())};

    const auto bytes = platform::KeyedArchiver::archive(ArchiveValue::object(root));
    ASSERT_TRUE(bytes.ok()) << bytes.error().description().toStdString();
    const auto read = platform::KeyedUnarchiver::unarchive(bytes.value(), archivetest::libraryClasses(),
                                                           archivetest::libraryRootClasses);
    ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
    auto group = read.value().objectAs<archivetest::Group>();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->name, root->name);
    ASSERT_EQ(group->children.size(), 3u);
    auto first = std::dynamic_pointer_cast<archivetest::Item>(group->children[0]);
    auto innerGroup = std::dynamic_pointer_cast<archivetest::Group>(group->children[1]);
    auto last = std::dynamic_pointer_cast<archivetest::Item>(group->children[2]);
    ASSERT_TRUE(first && innerGroup && last);
    EXPECT_EQ(first->name, shared->name);
    EXPECT_EQ(first->rate, std::numeric_limits<qint64>::max());
    EXPECT_EQ(last->rate, std::numeric_limits<qint64>::min());
    ASSERT_EQ(innerGroup->children.size(), 2u);
    // One object written once and read back as one object.
    EXPECT_EQ(innerGroup->children[0], group->children[0]);
    EXPECT_TRUE(std::dynamic_pointer_cast<archivetest::Separator>(innerGroup->children[1]));
}

TEST(KeyedArchiveRoundTrip, KeepsArticleFieldsDatesAndDictionaries) {
    auto article = std::make_shared<archivetest::Article>();
    article->identifier = QStringLiteral("urn:1");
    article->title = QStringLiteral("T\u00eftle \U0001F600");
    article->links = {ArchiveValue::dictionary(
        {{"linkURL", archiveString("https://example.org/a")}, {"linkRelation", ArchiveValue::integer(2)}})};
    article->blob = QByteArray(300, '\x7f');
    article->when = platform::PlistDate{600000000.25};
    article->feedItem = makeItem("parent", 45);
    const auto bytes = platform::KeyedArchiver::archive(ArchiveValue::array({ArchiveValue::object(article)}));
    ASSERT_TRUE(bytes.ok());
    const auto read = platform::KeyedUnarchiver::unarchive(bytes.value(), archivetest::libraryClasses(),
                                                           {archivetest::articleClass, "NSArray"});
    ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
    ASSERT_EQ(read.value().toArray().size(), 1u);
    auto back = read.value().toArray()[0].objectAs<archivetest::Article>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->identifier, article->identifier);
    EXPECT_EQ(back->title, article->title);
    EXPECT_EQ(back->links, article->links);
    EXPECT_EQ(back->blob, article->blob);
    EXPECT_EQ(back->when, article->when);
    ASSERT_TRUE(back->feedItem);
    EXPECT_EQ(back->feedItem->rate, 45);
}

TEST(KeyedArchiver, WritesTheKeyedArchiveLayout) {
    auto item = makeItem("layout", 30);
    const auto bytes = platform::KeyedArchiver::archive(ArchiveValue::object(item));
    ASSERT_TRUE(bytes.ok());
    const auto list = platform::readPropertyList(bytes.value());
    ASSERT_TRUE(list.ok());
    const PlistValue& layout = list.value();
    EXPECT_EQ(layout.find("$archiver")->toString(), "NSKeyedArchiver");
    EXPECT_EQ(layout.find("$version")->toInteger(), 100000);
    const PlistValue* root = layout.find("$top")->find("root");
    ASSERT_TRUE(root && root->type() == PlistValue::Type::Uid);
    const auto& objects = layout.find("$objects")->toArray();
    EXPECT_EQ(objects.at(0).toString(), "$null");
    const PlistValue& record = objects.at(root->toUid());
    // Integers stay in the record; text is a reference to its own entry.
    EXPECT_EQ(record.find("feedRefreshrate")->toInteger(), 30);
    EXPECT_EQ(objects.at(record.find("feedName")->toUid()).toString(), "layout");
    const PlistValue& classRecord = objects.at(record.find("$class")->toUid());
    EXPECT_EQ(classRecord.find("$classname")->toString(), archivetest::itemClass);
    EXPECT_EQ(
        classRecord.find("$classes")->toArray(),
        (platform::PlistArray{PlistValue::string(archivetest::itemClass),
                              PlistValue::string(archivetest::feedClass), PlistValue::string("NSObject")}));
}

TEST(KeyedArchiver, RefusesWhatTheReaderWouldRefuse) {
    auto loop = std::make_shared<archivetest::Group>();
    loop->children = {loop};
    const auto cyclic = platform::KeyedArchiver::archive(ArchiveValue::object(loop));
    loop->children.clear();
    ASSERT_FALSE(cyclic.ok());
    EXPECT_EQ(cyclic.error().kind, PlistErrorKind::Cycle);

    std::shared_ptr<archivetest::Feed> deep = makeItem("leaf", 1);
    for (int i = 0; i < 300; ++i) {
        auto group = std::make_shared<archivetest::Group>();
        group->children = {deep};
        deep = group;
    }
    const auto tooDeep = platform::KeyedArchiver::archive(ArchiveValue::object(deep));
    ASSERT_FALSE(tooDeep.ok());
    EXPECT_EQ(tooDeep.error().kind, PlistErrorKind::TooDeep);

    // U+0000 is kept in the text instead of refusing the archive.
    const auto nulInText =
        platform::KeyedArchiver::archive(ArchiveValue::string(QString::fromUtf16(u"a\0", 2)));
    ASSERT_TRUE(nulInText.ok());
    const auto read = platform::KeyedUnarchiver::unarchive(nulInText.value(), platform::KeyedArchiveClasses(),
                                                           QStringList{QStringLiteral("NSString")});
    ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
    EXPECT_EQ(read.value().toString(), QString::fromUtf16(u"a\0", 2));
}
