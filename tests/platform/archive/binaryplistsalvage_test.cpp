#include <gtest/gtest.h>

#include "archive/plistfixture.h"
#include "platform/archive/binaryplistsalvage.h"
#include "platform/archive/plistreader.h"
#include "platform/archive/plistwriter.h"

using platform::PlistDictionary;
using platform::PlistValue;

namespace {

QByteArray written(const PlistDictionary& dictionary) {
    return platform::writeBinaryPropertyList(PlistValue::dictionary(dictionary)).value();
}

// Every entry salvaged is one of `whole`, with its value; a container never comes back.
void expectPartOf(const PlistDictionary& salvaged, const PlistDictionary& whole) {
    for (const auto& [key, value] : salvaged) {
        SCOPED_TRACE(key.toStdString());
        const auto found = whole.find(key);
        ASSERT_NE(found, whole.end());
        EXPECT_EQ(value, found->second);
        EXPECT_NE(value.type(), PlistValue::Type::Array);
        EXPECT_NE(value.type(), PlistValue::Type::Dictionary);
    }
}

// A dictionary of `count` entries, its values drawn from `distinctValues` integers: few
// distinct values keep the object count near n, many push it towards 2n, which decides
// the reference size a reader of the cut file has to guess.
PlistDictionary states(int count, int distinctValues) {
    PlistDictionary dictionary;
    for (int i = 0; i < count; ++i)
        dictionary.emplace(QStringLiteral("Title %1&https://example.org/%1").arg(i),
                           PlistValue::integer(i % distinctValues));
    return dictionary;
}

} // namespace

// Our writer puts the dictionary first, then each key and value in key order, then the
// offset table and trailer, so a cut keeps a prefix of the entries.
TEST(BinaryPlistSalvage, CutFileGivesTheEntriesWrittenBeforeTheCut) {
    const PlistDictionary whole{
        {"a&", PlistValue::integer(1)},
        {"b&https://example.org/b", PlistValue::integer(0)},
        {"c \u00e9\u4e2d&", PlistValue::integer(1)},
        {"d&", PlistValue::integer(-7)},
    };
    const QByteArray file = written(whole);
    const auto at = [&](const char* text) { return file.indexOf(text); };
    struct Row {
        const char* what;
        qsizetype cut;
        qsizetype entries;
    };
    const Row rows[] = {
        {"the dictionary's marker only", 9, 0},
        {"inside the dictionary's references", 12, 0},
        {"inside the first key", at("a&") + 1, 0},
        // The value 1 is stored once and shared with the third entry.
        {"after the first value", at("b&") - 1, 1},
        {"inside the UTF-16 key", at("b&https://example.org/b") + 30, 2},
        {"before the last value", file.size() - 32 - 12, 3},
        {"inside the offset table", file.size() - 34, 4},
        {"last byte missing", file.size() - 1, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto salvaged = platform::salvageCutBinaryDictionary(file.first(row.cut));
        ASSERT_TRUE(salvaged);
        EXPECT_EQ(qsizetype(salvaged->size()), row.entries);
        expectPartOf(*salvaged, whole);
    }
    EXPECT_FALSE(platform::salvageCutBinaryDictionary(file)) << "an intact file is read, not salvaged";
}

// At every cut past the entry count, whichever reference size the file used: a subset
// with the right values, growing with the bytes kept.
TEST(BinaryPlistSalvage, EveryCutGivesASubsetThatGrowsWithTheBytesKept) {
    struct Row {
        const char* what;
        PlistDictionary whole;
    };
    const Row rows[] = {
        {"one-byte references", states(100, 2)},
        {"n + 1 objects would fit one byte, the file needs two", states(200, 200)},
        {"2n + 1 objects would need two bytes, the file uses one", states(200, 2)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray file = written(row.whole);
        qsizetype previous = 0;
        for (qsizetype cut = 11; cut < file.size(); cut += 7) {
            const auto salvaged = platform::salvageCutBinaryDictionary(file.first(cut));
            ASSERT_TRUE(salvaged) << cut;
            expectPartOf(*salvaged, row.whole);
            EXPECT_GE(qsizetype(salvaged->size()), previous) << cut;
            previous = qsizetype(salvaged->size());
        }
        EXPECT_EQ(previous, qsizetype(row.whole.size()));
    }
}

// Another writer's layout (keys first, then values, nested containers in between)
// gives its scalar entries only, never a container that may reach past the cut.
TEST(BinaryPlistSalvage, ForeignFileGivesItsCompleteScalarEntries) {
    const QByteArray file = testsupport::platformFixture("plist_all_types.bplist");
    ASSERT_FALSE(file.isEmpty());
    const auto whole = platform::readPropertyList(file);
    ASSERT_TRUE(whole);
    for (qsizetype cut = 8; cut < file.size(); ++cut) {
        SCOPED_TRACE(cut);
        const auto salvaged = platform::salvageCutBinaryDictionary(file.first(cut));
        if (salvaged)
            expectPartOf(*salvaged, whole.value().toDictionary());
    }
    const auto nearlyWhole = platform::salvageCutBinaryDictionary(file.chopped(1));
    ASSERT_TRUE(nearlyWhole);
    EXPECT_EQ(nearlyWhole->size(), whole.value().toDictionary().size() - 1) << "all but the nested array";
}

// What cannot be told apart gives nothing rather than a guess.
TEST(BinaryPlistSalvage, GivesNothingWhenTheLayoutIsNotACutDictionary) {
    const QByteArray array =
        platform::writeBinaryPropertyList(PlistValue::array({PlistValue::integer(1)})).value();
    QByteArray damagedInside = written(states(4, 2));
    damagedInside[20] = char(0xFF);
    struct Row {
        const char* what;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"top object is an array", array.chopped(1)},
        {"intact trailer, damage inside", damagedInside},
        {"header only", QByteArray("bplist00")},
        {"no binary header", QByteArray("bplist0")},
        {"XML", QByteArray("<?xml version=\"1.0\"?><plist><dict>")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(platform::salvageCutBinaryDictionary(row.bytes));
    }
}
