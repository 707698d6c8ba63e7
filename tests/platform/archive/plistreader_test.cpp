/*
 * Tests the property list reader and the binary writer. Values must round-trip through the writer,
 * foreign binary and XML fixtures must read to the same tree, and broken or oversized input must
 * fail with a specific error kind. PlistLimits caps bytes, nodes and nesting depth. The reader and
 * writer take the same limits, and the last test checks that each refuses exactly what the other
 * would. Texts carry their stored length, so U+0000 and a leading U+FEFF survive both directions.
 * One helper builds a deeply nested binary list by hand because the writer refuses that depth.
 */
#include <QtEndian>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string_view>

#include "archive/plistfixture.h"
#include "platform/archive/plistreader.h"
#include "platform/archive/plistwriter.h"

using platform::PlistArray;
using platform::PlistDate;
using platform::PlistDictionary;
using platform::PlistErrorKind;
using platform::PlistValue;
using namespace std::string_view_literals;

namespace {

// Builds a string value from a UTF-8 literal, so non-ASCII text in the source is decoded as UTF-8.
PlistValue plistString(const char* text) {
    return PlistValue::string(QString::fromUtf8(text));
}

// The value that tools/make_plist_fixtures.py writes as plist_all_types.*.
PlistValue foreignSample() {
    // This must match the fixtures exactly. It holds both 64-bit integer extremes, both booleans,
    // bytes that include zero and 0xff, a date one day after the reference date, and nested arrays
    // and dictionaries, one of them empty.
    return PlistValue::dictionary({
        {"text", plistString("caf\u00e9 \U0001F600 \u4e2d")},
        {"negative", PlistValue::integer(std::numeric_limits<qint64>::min())},
        {"largest", PlistValue::integer(std::numeric_limits<qint64>::max())},
        {"real", PlistValue::real(2.5)},
        {"yes", PlistValue::boolean(true)},
        {"no", PlistValue::boolean(false)},
        {"bytes", PlistValue::data(QByteArray("\x00\xff\x10", 3))},
        {"when", PlistValue::date(PlistDate{86400})},
        {"nested",
         PlistValue::array({
             PlistValue::array({PlistValue::integer(1),
                                PlistValue::array({PlistValue::integer(2),
                                                   PlistValue::dictionary({{"k", plistString("v")}})})}),
             PlistValue::dictionary({}),
         })},
    });
}

// A binary list of `depth` arrays, each holding the next; built by hand because our
// writer refuses to go that deep.
QByteArray nestedBinaryArrays(int depth) {
    // Object bytes and the offset table grow together. Each offset is the object's position after
    // the 8-byte "bplist00" header.
    QByteArray objects;
    QByteArray offsets;
    for (int i = 0; i < depth; ++i) {
        offsets.append(char(0));
        offsets.append(char(0));
        offsets.append(char(0));
        offsets.append(char(0));
        // Writes the big-endian offset into the four bytes just appended. For depth 2, object 0
        // sits at 8 and takes 5 bytes, so object 1 sits at 13.
        qToBigEndian<quint32>(quint32(8 + objects.size()), offsets.data() + offsets.size() - 4);
        // Every array except the last holds one 4-byte reference to the next object index. The
        // last array is empty, which ends the chain.
        if (i + 1 < depth) {
            objects.append(char(0xA1));
            QByteArray ref(4, 0);
            qToBigEndian<quint32>(quint32(i + 1), ref.data());
            objects.append(ref);
        } else {
            objects.append(char(0xA0));
        }
    }
    // Builds the 32-byte trailer. Bytes 6 and 7 give the offset and reference widths, both 4 to
    // match what was written above. Then come the object count, the top object index 0, and where
    // the offset table starts.
    QByteArray trailer(32, 0);
    trailer[6] = 4;
    trailer[7] = 4;
    qToBigEndian<quint64>(quint64(depth), trailer.data() + 8);
    qToBigEndian<quint64>(0, trailer.data() + 16);
    // The offset table follows the objects, so it starts at 8 plus their total size; for depth 2
    // that is 14.
    qToBigEndian<quint64>(quint64(8 + objects.size()), trailer.data() + 24);
    return QByteArray("bplist00") + objects + offsets + trailer;
}

} // namespace

TEST(PlistRoundTrip, KeepsEveryValueThroughTheBinaryWriter) {
    // Covers edges the writer must encode: integer extremes and -1, empty data and empty text,
    // dates before the reference date, a key and a text that start with U+FEFF, a uid, and empty
    // containers nested deep.
    const PlistValue tree = PlistValue::dictionary({
        {"nonBmp", plistString("\U0001F4F0 news \U00010348 \u00e9")},
        {"min", PlistValue::integer(std::numeric_limits<qint64>::min())},
        {"max", PlistValue::integer(std::numeric_limits<qint64>::max())},
        {"minusOne", PlistValue::integer(-1)},
        {"flags", PlistValue::array({PlistValue::boolean(true), PlistValue::boolean(false)})},
        {"bytes", PlistValue::data(QByteArray("\x00\x01\xfe\xff", 4))},
        {"empty", PlistValue::data({})},
        {"pi", PlistValue::real(3.14159)},
        {"when", PlistValue::date(PlistDate{-1000.25})},
        {"justBefore2001", PlistValue::date(PlistDate{-0.25})},
        {QChar(0xFEFF) + QString("marked key"), PlistValue::string(QChar(0xFEFF) + QString("marked text"))},
        {"ref", PlistValue::uid(42)},
        {"deep", PlistValue::array({PlistValue::dictionary(
                     {{"inner", PlistValue::array({PlistValue::array({}), PlistValue::dictionary({})})}})})},
        {"\u00fcnicode key", plistString("")},
    });
    const auto bytes = platform::writeBinaryPropertyList(tree);
    ASSERT_TRUE(bytes.ok()) << bytes.error().description().toStdString();
    EXPECT_TRUE(bytes.value().startsWith("bplist00"));
    const auto read = platform::readPropertyList(bytes.value());
    ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
    // Compares whole trees, so any lost key, changed type or altered text fails here.
    EXPECT_EQ(read.value(), tree);
}

TEST(PlistReader, ReadsForeignBinaryAndXmlListsAlike) {
    // Both fixtures hold the same data written by a foreign tool, so either format must read to
    // foreignSample.
    for (const char* name : {"plist_all_types.bplist", "plist_all_types.xml"}) {
        SCOPED_TRACE(name);
        const auto read = platform::readPropertyList(testsupport::platformFixture(name));
        ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
        EXPECT_EQ(read.value(), foreignSample());
    }
}

TEST(PlistReader, RefusesBrokenAndHostileInputWithItsKind) {
    struct Case {
        const char* fixture;
        PlistErrorKind kind;
    };
    const Case cases[] = {
        // Damaged files.
        {"plist_truncated.bplist", PlistErrorKind::Malformed},
        {"plist_corrupt_offsets.bplist", PlistErrorKind::Malformed},
        {"plist_not_a_plist.txt", PlistErrorKind::Malformed},
        // Values our integers cannot hold are refused, not read as other numbers.
        {"plist_wide_integer.bplist", PlistErrorKind::Malformed},
        // XML allows no U+0000.
        {"plist_key_with_nul.xml", PlistErrorKind::Malformed},
        // Shapes that would exhaust the stack or memory.
        {"plist_too_deep.bplist", PlistErrorKind::TooDeep},
        {"plist_too_deep.xml", PlistErrorKind::TooDeep},
        {"plist_shared_expansion.bplist", PlistErrorKind::TooManyNodes},
        {"plist_cycle.bplist", PlistErrorKind::Cycle},
    };
    // Every fixture must be present, must fail, must report the expected kind and must carry a
    // non-empty message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QByteArray bytes = testsupport::platformFixture(QString::fromLatin1(c.fixture));
        ASSERT_FALSE(bytes.isEmpty());
        const auto read = platform::readPropertyList(bytes);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().kind, c.kind) << read.error().description().toStdString();
        EXPECT_FALSE(read.error().message.isEmpty());
    }
    // Empty input is refused as Malformed rather than read as an empty list.
    EXPECT_EQ(platform::readPropertyList(QByteArray()).error().kind, PlistErrorKind::Malformed);
}

TEST(PlistReader, RefusesNestingFarBeyondTheCapWithoutCrashing) {
    // 300000 nested arrays far exceed the depth cap. Reading must stop with TooDeep rather than
    // recurse until the stack runs out.
    const QByteArray xml = QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\">") +
                           QByteArray("<array>").repeated(300000) + QByteArray("</array>").repeated(300000) +
                           QByteArray("</plist>");
    EXPECT_EQ(platform::readPropertyList(xml).error().kind, PlistErrorKind::TooDeep);
    // The binary form is checked the same way, and 100 levels, which is under the cap, still
    // reads.
    EXPECT_EQ(platform::readPropertyList(nestedBinaryArrays(200000)).error().kind, PlistErrorKind::TooDeep);
    EXPECT_TRUE(platform::readPropertyList(nestedBinaryArrays(100)).ok());
}

TEST(PlistReader, RefusesInputOverTheCaps) {
    const QByteArray bytes = testsupport::platformFixture(QStringLiteral("plist_all_types.bplist"));
    platform::PlistLimits small;
    // One byte under the fixture's own size is enough to trip TooLarge.
    small.maxBytes = bytes.size() - 1;
    EXPECT_EQ(platform::readPropertyList(bytes, small).error().kind, PlistErrorKind::TooLarge);
    platform::PlistLimits few;
    // Five nodes is below the fixture's node count, and both the binary and the XML reader must
    // refuse it.
    few.maxNodes = 5;
    EXPECT_EQ(platform::readPropertyList(bytes, few).error().kind, PlistErrorKind::TooManyNodes);
    const QByteArray xml = testsupport::platformFixture(QStringLiteral("plist_all_types.xml"));
    EXPECT_EQ(platform::readPropertyList(xml, few).error().kind, PlistErrorKind::TooManyNodes);
}

TEST(PlistWriter, RefusesValuesTheFormatCannotCarry) {
    struct Case {
        const char* what;
        PlistValue value;
        PlistErrorKind kind;
    };
    // Builds 601 nested arrays, deeper than the writer allows.
    PlistValue deep = PlistValue::array({});
    for (int i = 0; i < 600; ++i)
        deep = PlistValue::array({deep});
    const Case cases[] = {
        {"null", PlistValue(), PlistErrorKind::Unencodable},
        {"null inside an array", PlistValue::array({PlistValue()}), PlistErrorKind::Unencodable},
        {"date beyond 32-bit seconds", PlistValue::date(PlistDate{1e12}), PlistErrorKind::Unencodable},
        {"too deep", deep, PlistErrorKind::TooDeep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto written = platform::writeBinaryPropertyList(c.value);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().kind, c.kind);
    }
}

TEST(PlistReader, ReadsTextsExactlyAsStored) {
    const auto read = platform::readPropertyList(testsupport::platformFixture("plist_exact_texts.bplist"));
    ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
    const PlistValue expected = PlistValue::dictionary({
        {QString::fromUtf16(u"a\0b", 3), PlistValue::string(QString::fromUtf16(u"a\0b", 3))},
        {QString::fromUtf16(u"\u00e9\0", 2), PlistValue::string(QString::fromUtf16(u"\u00e9\0tail", 6))},
        {QChar(0xFEFF) + QString("bom"), PlistValue::string(QChar(0xFEFF) + QString("name"))},
    });
    EXPECT_EQ(read.value(), expected);
}

// Binary texts are counted, so U+0000 needs no escape: keys that differ only there stay
// apart, and nothing is cut from a text.
TEST(PlistWriter, KeepsU0000InEveryTextAndKey) {
    // The literal's own length, so the NULs are kept.
    const auto nul = [](std::u16string_view text) {
        // The view's size counts the embedded NULs, which a read that stops at the first NUL would
        // cut.
        return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    };
    const PlistValue tree = PlistValue::dictionary({
        {nul(u"title\0"sv), PlistValue::string(nul(u"a\0b"sv))},
        {nul(u"ke\0pt"sv), PlistValue::integer(1)},
        {"kept", PlistValue::array({PlistValue::string(nul(u"\0\u00e9\0"sv))})},
    });
    const auto bytes = platform::writeBinaryPropertyList(tree);
    ASSERT_TRUE(bytes.ok()) << bytes.error().description().toStdString();
    EXPECT_EQ(platform::readPropertyList(bytes.value()).value(), tree);
}

// The writer and the reader share their limits: what one writes at the limit the other
// reads, and what the reader would refuse is not written.
TEST(PlistLimitsShared, WriterRefusesWhatTheReaderWouldRefuse) {
    PlistDictionary entries;
    for (int i = 0; i < 50; ++i)
        entries.emplace(QStringLiteral("entry %1").arg(i), PlistValue::integer(i % 2));
    const PlistValue cache = PlistValue::dictionary(entries);
    // One node for the dictionary, plus one per key and one per value: 1 + 2 * 50 = 101.
    const qsizetype nodes = 1 + 2 * 50;
    // The size written without limits serves as the exact byte limit below.
    const qsizetype size = platform::writeBinaryPropertyList(cache).value().size();
    struct Case {
        const char* what;
        qsizetype maxNodes;
        qsizetype maxBytes;
        std::optional<PlistErrorKind> refused;
    };
    const Case cases[] = {
        {"at both limits", nodes, size, std::nullopt},
        {"one value more than allowed", nodes - 1, size, PlistErrorKind::TooManyNodes},
        {"one byte more than allowed", nodes, size - 1, PlistErrorKind::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::PlistLimits limits;
        limits.maxNodes = c.maxNodes;
        limits.maxBytes = c.maxBytes;
        const auto written = platform::writeBinaryPropertyList(cache, limits);
        if (c.refused) {
            ASSERT_FALSE(written.ok());
            EXPECT_EQ(written.error().kind, *c.refused);
            // The bytes written without limits must be refused by the reader with the same kind,
            // so reader and writer agree on each limit.
            const auto unlimited = platform::writeBinaryPropertyList(cache).value();
            EXPECT_EQ(platform::readPropertyList(unlimited, limits).error().kind, *c.refused);
            continue;
        }
        ASSERT_TRUE(written.ok()) << written.error().description().toStdString();
        // At both limits, the writer's output must read back under the same limits.
        const auto read = platform::readPropertyList(written.value(), limits);
        ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
        EXPECT_EQ(read.value(), cache);
    }
}
