/*
 * Tests the keyed unarchiver against stored fixture archives and against one archive written here
 * by the keyed archiver. Each test decodes bytes using the library's class table and an allow-list
 * of root class names, then checks either the decoded object tree or the error kind. Refusals come
 * in two scopes. Some end the whole unarchive with an error. A refused element inside a list is
 * instead dropped and reported through the optional skipped list. The typed-decoder test registers
 * its own class, whose decoder calls each typed method in a fixed order and records every outcome
 * for comparison.
 */
#include <gtest/gtest.h>

#include "archive/archivetestclasses.h"
#include "archive/plistfixture.h"
#include "platform/archive/keyedarchiver.h"
#include "platform/archive/keyedunarchiver.h"

using platform::ArchiveValue;
using platform::PlistErrorKind;

namespace {

// Reads a fixture from the platform test data and decodes it with the library classes. Roots
// default to the library's root allow-list; tests that check a refused root pass a narrower one.
platform::PlistResult<ArchiveValue>
unarchiveFixture(const char* name, const QStringList& roots = archivetest::libraryRootClasses) {
    const QByteArray bytes = testsupport::platformFixture(QString::fromLatin1(name));
    // A missing fixture reads as empty bytes. This flags it under the fixture's name but still
    // decodes, so the test then fails on the result as well.
    EXPECT_FALSE(bytes.isEmpty()) << name;
    return platform::KeyedUnarchiver::unarchive(bytes, archivetest::libraryClasses(), roots);
}

// An object whose record the test writes and reads with its own functions.
struct Probe : platform::KeyedArchivable {
    // Each test sets this before archiving, and encodeWithArchiver calls it. Calling it while
    // unset throws std::bad_function_call.
    std::function<void(platform::KeyedArchiver&)> write;
    // This is the single class name written for the probe. The test registers its decoder under
    // the same name so the unarchiver finds it.
    QStringList archiveClassNames() const override { return {QStringLiteral("Test.Probe")}; }
    void encodeWithArchiver(platform::KeyedArchiver& archiver) const override { write(archiver); }
};

// This Item is encoded inside the probe, so the probe's decoder can ask for it with an allow-list
// that leaves the item class out.
std::shared_ptr<archivetest::Item> makeItemForProbe() {
    auto item = std::make_shared<archivetest::Item>();
    item->name = QStringLiteral("probe");
    item->url = QStringLiteral("https://example.org/probe");
    return item;
}

} // namespace

// The three fixtures hold the same library, so one set of expectations covers module-prefixed
// class names, plain class names and an XML property list.
TEST(KeyedUnarchiver, ReadsForeignLibrariesWithModuleAndPlainClassNames) {
    for (const char* name : {"archive_library_module_names.plist", "archive_library_plain_names.plist",
                             "archive_library_xml.plist"}) {
        SCOPED_TRACE(name);
        const auto read = unarchiveFixture(name);
        ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
        auto root = read.value().objectAs<archivetest::Group>();
        ASSERT_TRUE(root);
        EXPECT_EQ(root->name, "__SAVED_FEED_GROUP__");
        // The text element among the children is not a feed and is skipped.
        ASSERT_EQ(root->children.size(), 3u);
        // Children keep archive order: an item, a separator, then a nested group with one item
        // whose name holds a character outside the Basic Multilingual Plane.
        auto item = std::dynamic_pointer_cast<archivetest::Item>(root->children[0]);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->name, "LWN");
        EXPECT_EQ(item->url, "https://lwn.net/headlines/rss");
        EXPECT_EQ(item->rate, 15);
        EXPECT_TRUE(std::dynamic_pointer_cast<archivetest::Separator>(root->children[1]));
        auto inner = std::dynamic_pointer_cast<archivetest::Group>(root->children[2]);
        ASSERT_TRUE(inner);
        ASSERT_EQ(inner->children.size(), 1u);
        EXPECT_EQ(inner->children[0]->name, QString::fromUtf8("Blog \U0001F600"));
    }
}

// Each fixture must fail as a whole and with the expected kind. The description is printed only
// when the kind differs.
TEST(KeyedUnarchiver, RefusesHostileAndBrokenArchivesWithItsKind) {
    struct Case {
        const char* fixture;
        PlistErrorKind kind;
    };
    const Case cases[] = {
        // Secure-coding refusal of the root itself.
        {"archive_unknown_class.plist", PlistErrorKind::UnknownClass},
        // Damaged files and property lists of another layout.
        {"archive_truncated.plist", PlistErrorKind::Malformed},
        {"archive_corrupt_trailer.plist", PlistErrorKind::Malformed},
        {"archive_not_keyed.plist", PlistErrorKind::NotKeyedArchive},
        {"plist_all_types.xml", PlistErrorKind::NotKeyedArchive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const auto read = unarchiveFixture(c.fixture);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().kind, c.kind) << read.error().description().toStdString();
    }
}

// Inside a list, a refused element costs that element alone: the list keeps its other
// elements, the element's place holds nothing, and the refusal is noted as skipped.
TEST(KeyedUnarchiver, LeavesARefusedListElementOutAndNotesWhy) {
    struct Case {
        const char* fixture;
        const char* noted;
    };
    // In each fixture the root group has one child, refused for the given reason. The text checked
    // is the start of the single skipped note.
    const Case cases[] = {
        {"archive_class_not_allowed.plist", "class not allowed"},
        {"archive_cycle.plist", "reference cycle"},
        {"archive_bad_reference.plist", "bad object reference"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        QStringList skipped;
        // The fourth argument stays default, and the fifth collects one note per skipped element.
        const auto read = platform::KeyedUnarchiver::unarchive(
            testsupport::platformFixture(QString::fromLatin1(c.fixture)), archivetest::libraryClasses(),
            archivetest::libraryRootClasses, {}, &skipped);
        ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
        auto root = read.value().objectAs<archivetest::Group>();
        ASSERT_TRUE(root);
        // The refused child leaves the list empty instead of failing the whole read, which is why
        // read.ok() holds above.
        EXPECT_TRUE(root->children.empty());
        ASSERT_EQ(skipped.size(), 1);
        EXPECT_TRUE(skipped.first().startsWith(QStringLiteral("an element of a list (") + c.noted))
            << skipped.first().toStdString();
    }
}

TEST(KeyedUnarchiver, ReadsADeepArchiveDownToTheDepthCapOnly) {
    // 300 groups, each inside the previous one: the decoding stops at the cap (the
    // stack stays bounded) and fails only the list that lies beyond it.
    const auto read = unarchiveFixture("archive_too_deep.plist");
    ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
    int levels = 0;
    // Walks down first children until a level has none, or its first child is not a group. The top
    // group is named "level 299", and each lower one counts down by one.
    for (auto group = read.value().objectAs<archivetest::Group>(); group;) {
        ++levels;
        EXPECT_EQ(group->name, QStringLiteral("level %1").arg(300 - levels));
        group = group->children.empty() ? nullptr
                                        : std::dynamic_pointer_cast<archivetest::Group>(group->children[0]);
    }
    // The number of groups that survive equals half the object depth cap, so changing
    // maxObjectDepth changes this count.
    EXPECT_EQ(levels, platform::PlistLimits().maxObjectDepth / 2);
}

TEST(KeyedUnarchiver, RefusesARootOutsideTheAllowList) {
    // The allow-list names an item class and NSArray but no group, so the root group is refused
    // with ClassNotAllowed. This differs from the UnknownClass kind given for a class the table
    // does not know.
    const auto read =
        unarchiveFixture("archive_library_module_names.plist", {archivetest::itemClass, "NSArray"});
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, PlistErrorKind::ClassNotAllowed);
}

TEST(KeyedUnarchiver, LeavesATypeMismatchToTheDecoderThatAsked) {
    // The fixture stores the item's rate as text. The unarchive still succeeds; only the Item
    // decoder sees the mismatch, which it keeps in rateError while rate reads 30.
    const auto read = unarchiveFixture("archive_integer_as_text.plist");
    ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
    auto item = read.value().objectAs<archivetest::Item>();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->rateError, PlistErrorKind::TypeMismatch);
    EXPECT_EQ(item->rate, 30);
}

TEST(KeyedUnarchiver, ReadsSharedObjectsOnceAndEveryRecordForm) {
    // The roots allow an array of articles, and both articles refer to one archived feed item.
    const auto read = unarchiveFixture("archive_saved_articles.plist", {"FeedItemArticle", "NSArray"});
    ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
    const auto& articles = read.value().toArray();
    ASSERT_EQ(articles.size(), 2u);
    auto first = articles[0].objectAs<archivetest::Article>();
    auto second = articles[1].objectAs<archivetest::Article>();
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->feedItem);
    // This compares pointers: a record referenced twice decodes to one shared object, not two
    // copies.
    EXPECT_EQ(first->feedItem, second->feedItem);
    ASSERT_EQ(first->links.size(), 1u);
    // Links stay plain dictionaries rather than objects and are looked up by key.
    EXPECT_EQ(first->links[0].find("linkURL")->toString(), "https://example.org/a");
    EXPECT_EQ(first->links[0].find("linkRelation")->toInteger(), 2);
    EXPECT_EQ(second->title, QString::fromUtf8("Second \u00e9"));
    EXPECT_EQ(second->blob, QByteArray("\x00\x01\x02", 3));
    ASSERT_TRUE(second->when);
    // Dates are kept as seconds since the reference date, fractions included.
    EXPECT_DOUBLE_EQ(second->when->secondsSinceReferenceDate, 600000000.5);
}

TEST(KeyedUnarchiver, TypedDecodersReportMissingAndMismatchedValues) {
    auto probe = std::make_shared<Probe>();
    // The probe writes one value of each kind under its own key, plus an explicit nil object and
    // an Item.
    probe->write = [](platform::KeyedArchiver& archiver) {
        archiver.encodeString("text", "30");
        archiver.encodeInteger("number", 7);
        archiver.encodeReal("real", 2.75);
        archiver.encodeBool("flag", true);
        archiver.encodeArray("list", {ArchiveValue::string("a")});
        archiver.encodeObject("nil", ArchiveValue());
        archiver.encodeObject("item", ArchiveValue::object(makeItemForProbe()));
    };
    struct Outcome {
        const char* what;
        std::optional<PlistErrorKind> kind;
    };
    std::vector<Outcome> outcomes;
    platform::KeyedArchiveClasses classes = archivetest::libraryClasses();
    // Registers a Test.Probe decoder in a copy of the library table. The decoder records each
    // typed read and returns no object, since the test checks only the outcomes.
    classes.add(
        "Test.Probe", {}, [&](platform::KeyedUnarchiver& u) -> std::shared_ptr<platform::KeyedArchivable> {
            // A successful read records no kind and a failed one records its error kind, so a
            // nullopt in the expected table means success.
            auto record = [&](const char* what, auto result) {
                outcomes.push_back({what, result.ok() ? std::nullopt : std::optional(result.error().kind)});
            };
            record("integer from integer", u.decodeInteger("number"));
            // An integer can be read from a stored real. It cannot be read from text, even text
            // such as "30" that looks like a number.
            record("integer from real", u.decodeInteger("real"));
            record("integer from text", u.decodeInteger("text"));
            record("integer from nothing", u.decodeInteger("absent"));
            record("text from integer", u.decodeString("number"));
            record("text from array", u.decodeString("list"));
            // A key holding nil reads as MissingValue, the same kind as a key that was never
            // written, as "absent" shows.
            record("text from nil", u.decodeString("nil"));
            record("bool from bool", u.decodeBool("flag"));
            record("real from text", u.decodeReal("text"));
            record("data from text", u.decodeData("text"));
            record("date from integer", u.decodeDate("number"));
            record("array from text", u.decodeArray("text", {}));
            record("dictionary from text", u.decodeDictionary("text", {}));
            // This read is matched in order against the expected table below. Its refusal is also
            // what makes the unarchive below fail.
            record("object outside its allow-list", u.decodeObject("item", {archivetest::groupClass}));
            return nullptr;
        });
    // Archives the probe with the real archiver, so the decoding below reads exactly what the
    // archiver wrote.
    const auto bytes = platform::KeyedArchiver::archive(ArchiveValue::object(probe));
    ASSERT_TRUE(bytes.ok());
    // Only Test.Probe is allowed as root. The item's class is refused inside the probe's decoder
    // by that decoder's own narrower allow-list.
    const auto read = platform::KeyedUnarchiver::unarchive(bytes.value(), classes, {"Test.Probe"});
    // The refused class ends the whole unarchive, like secure coding.
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, PlistErrorKind::ClassNotAllowed);

    const std::vector<std::pair<std::string, std::optional<PlistErrorKind>>> expected = {
        {"integer from integer", std::nullopt},
        {"integer from real", std::nullopt},
        {"integer from text", PlistErrorKind::TypeMismatch},
        {"integer from nothing", PlistErrorKind::MissingValue},
        {"text from integer", PlistErrorKind::TypeMismatch},
        {"text from array", PlistErrorKind::TypeMismatch},
        {"text from nil", PlistErrorKind::MissingValue},
        {"bool from bool", std::nullopt},
        {"real from text", PlistErrorKind::TypeMismatch},
        {"data from text", PlistErrorKind::TypeMismatch},
        {"date from integer", PlistErrorKind::TypeMismatch},
        {"array from text", PlistErrorKind::TypeMismatch},
        {"dictionary from text", PlistErrorKind::TypeMismatch},
        {"object outside its allow-list", PlistErrorKind::ClassNotAllowed},
    };
    // Checks the count first, so a decoder that stopped early shows as a size mismatch rather than
    // an index past the end.
    ASSERT_EQ(outcomes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(outcomes[i].what, expected[i].first);
        EXPECT_EQ(outcomes[i].kind, expected[i].second);
    }
}
