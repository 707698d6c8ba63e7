/*
 * Tests OPMLTreeBuilder, which parses OPML into OPMLOutline trees and passes each feed address
 * through a filter given at construction. Each test sends documents through addDocument, checks
 * the returned Status, then flattens takeEntries() with describe so a whole tree compares as one
 * string. Entries from several documents build up in order in one builder, and a failing document
 * adds none of its own.
 */
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include "model/opmltreebuilder.h"
#include "support/hostilexml.h"
#include "support/stdoutcapture.h"
#include "support/qstringprinter.h"

namespace {

// The loosest filter: it refuses only empty text, so the tests exercise the builder's own rules
// rather than the filter's.
std::optional<QUrl> anyNonEmptyAddress(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    return QUrl(text);
}

// "Group[child, child]" and "title <address>", so a whole tree compares as one string.
QString describe(const std::vector<std::unique_ptr<OPMLOutline>>& entries) {
    QStringList parts;
    for (const auto& entry : entries) {
        // Anything not a group prints as a feed, so an empty title gives " <address>" with a
        // leading space, as in the first test.
        if (entry->kind == OPMLOutline::Kind::group)
            parts << entry->title + QLatin1Char('[') + describe(entry->children) + QLatin1Char(']');
        else
            parts << entry->title + QStringLiteral(" <") + entry->feedURL.toString() + QLatin1Char('>');
    }
    return parts.join(QStringLiteral(", "));
}

// A file that will not open fails the test but still returns an empty array, which addDocument
// then reports as an error.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(NEWSDROP_TEST_DATA_DIR "/model/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

} // namespace

TEST(OPMLTreeBuilder, NestsOutlinesOnlyFromTheBodyWhateverTheCaseOfElementNames) {
    OPMLTreeBuilder builder(anyNonEmptyAddress);
    EXPECT_TRUE(builder.addDocument(fixture("opml-nested-mixed-case.opml")).ok());
    // "title" wins over "text" unless empty; "xmlUrl" alone names a feed; a page
    // address without "xmlUrl" adds nothing; "xmlURL" is no address, so its outline
    // is a group; an unusable address adds nothing and its children land around it.
    EXPECT_EQ(describe(builder.takeEntries()),
              QStringLiteral("News[Alpha <https://alpha.example/rss>,  <https://beta.example/atom>, "
                             "Inner[Gamma <https://gamma.example/feed.json>]], "
                             "Case of the address[Delta <https://delta.example/rss>], "
                             "Epsilon <https://epsilon.example/rss>"));
}

TEST(OPMLTreeBuilder, ReadsTheShapesOtherReadersWrite) {
    OPMLTreeBuilder builder(anyNonEmptyAddress);
    EXPECT_TRUE(builder.addDocument(fixture("opml-categories-and-extras.opml")).ok());
    // The second document's entries follow the first's at the top level, as the last two expected
    // entries show.
    EXPECT_TRUE(builder.addDocument(fixture("opml-utf8-bom.opml")).ok());
    EXPECT_EQ(
        describe(builder.takeEntries()),
        QStringLiteral("Technology[Kernel news <https://kernel.example/rss.xml>, "
                       "Programming[Compilers <weekly> <http://compilers.example/feed?a=1&b=2>]], "
                       "Café ☕ <feed://cafe.example/rss>, Wrapped <feed:https://wrapped.example/atom.xml>, "
                       "Podcasts[], Café ☕ <https://cafe.example/feed>"));
}

TEST(OPMLTreeBuilder, ADocumentThatFailsAddsNothingAndTheNextStartsAtTheTop) {
    OPMLTreeBuilder builder(anyNonEmptyAddress);
    ASSERT_TRUE(builder
                    .addDocument(
                        "<opml><body><outline text='Before' xmlUrl='https://before.example/'/></body></opml>")
                    .ok());
    // It breaks off inside an open group, after three feeds.
    const platform::Status error = builder.addDocument(fixture("opml-malformed-halfway.opml"));
    ASSERT_FALSE(error.ok());
    // The error text names the line where parsing stopped.
    EXPECT_TRUE(error.error().contains(QStringLiteral("line 9"))) << error.error().toStdString();
    // The next document still lands at the top level, not inside the group the failed one left
    // open.
    EXPECT_TRUE(
        builder.addDocument("<opml><body><outline text='Next' xmlUrl='https://next.example/'/></body></opml>")
            .ok());
    EXPECT_EQ(describe(builder.takeEntries()),
              QStringLiteral("Before <https://before.example/>, Next <https://next.example/>"));
}

TEST(OPMLTreeBuilder, AppliesTheAddressFilterToTheTrimmedXmlUrl) {
    QStringList seen;
    OPMLTreeBuilder builder([&seen](const QString& text) -> std::optional<QUrl> {
        seen << text;
        if (text.startsWith(QLatin1String("https:")))
            return QUrl(text);
        return std::nullopt;
    });
    EXPECT_TRUE(
        builder
            .addDocument(
                "<opml><body>"
                "<outline text='Kept' xmlUrl=' https://kept.example/ '/>"
                "<outline text='Refused' xmlUrl='file:///etc/passwd'><outline text='Inner'/></outline>"
                "</body></opml>")
            .ok());
    // The filter sees xmlUrl with its surrounding spaces removed, and only for outlines that carry
    // one: Inner has none and is never offered.
    EXPECT_EQ(seen,
              QStringList({QStringLiteral("https://kept.example/"), QStringLiteral("file:///etc/passwd")}));
    // The refused outline vanishes but its child Inner stays at that level; with no address it
    // prints as an empty group.
    EXPECT_EQ(describe(builder.takeEntries()), QStringLiteral("Kept <https://kept.example/>, Inner[]"));
}

TEST(OPMLTreeBuilder, DecodesEscapesInAttributes) {
    OPMLTreeBuilder builder(anyNonEmptyAddress);
    EXPECT_TRUE(builder
                    .addDocument("<opml><body><outline title='A &amp; B &quot;C&quot; &#38;amp; &#x26;#38;"
                                 "&#9;&#10;&#13;end' xmlUrl='https://x.example/?a=1&amp;b=2'/></body></opml>")
                    .ok());
    const auto entries = builder.takeEntries();
    ASSERT_EQ(entries.size(), 1u);
    // Entities decode exactly once: &#38;amp; yields the text &amp;, &#x26;#38; yields &#38;, and
    // the tab, newline and carriage-return references become those characters.
    EXPECT_EQ(entries[0]->title, QStringLiteral("A & B \"C\" &amp; &#38;\t\n\rend"));
    EXPECT_EQ(entries[0]->feedURL, QUrl(QStringLiteral("https://x.example/?a=1&b=2")));
}

TEST(OPMLTreeBuilder, ReportsTextThatIsNoXml) {
    // Empty input, plain text, an unclosed element and a short run of raw bytes must each fail
    // with a non-empty message.
    for (const char* document :
         {"", "not xml at all", "<opml><body><outline text='x'></body>", "\xff\xfe<"}) {
        SCOPED_TRACE(document);
        OPMLTreeBuilder builder(anyNonEmptyAddress);
        const platform::Status error = builder.addDocument(document);
        ASSERT_FALSE(error.ok());
        EXPECT_FALSE(error.error().isEmpty());
    }
}

// Hostile XML: an entity bomb or an external entity fails the document at its
// reference; an entity left to an external DTD is only dropped; nothing is fetched or read.
TEST(OPMLTreeBuilder, HostileDocumentsNeitherExpandNorLoad) {
    hostilexml::Fixture hostile(R"(<outline text="TOPSECRET" xmlUrl="https://injected.example/rss"/>)");
    ASSERT_TRUE(hostile.isValid());
    const auto documents = hostile.documents("opml", R"(<opml version="1.0"><body>
<outline text="Before" xmlUrl="https://before.example/rss"/>
@REF@
<outline text="After" xmlUrl="https://after.example/rss"/>
</body></opml>)");
    for (const auto& document : documents) {
        SCOPED_TRACE(document.name);
        using hostilexml::Attack;
        // Only these three attack kinds must fail the document; every other kind must parse,
        // keeping Before and After and never adding the injected feed.
        const bool fails = document.attack == Attack::billionLaughs ||
                           document.attack == Attack::externalEntity ||
                           document.attack == Attack::parameterEntity;
        OPMLTreeBuilder builder(anyNonEmptyAddress);
        EXPECT_EQ(!builder.addDocument(document.text).ok(), fails);
        // A failed document adds nothing, not even what came before the reference.
        const QString expected =
            fails ? QString()
                  : QStringLiteral("Before <https://before.example/rss>, After <https://after.example/rss>");
        EXPECT_EQ(describe(builder.takeEntries()), expected);
    }
    // Checked once after every document has been tried.
    EXPECT_FALSE(hostile.wasContacted());
}

TEST(OPMLTreeBuilder, KeepsAZeroWidthNoBreakSpaceThatBeginsAName) {
    OPMLTreeBuilder builder(anyNonEmptyAddress);
    // The expected title begins with U+FEFF, so the builder must keep this character inside an
    // attribute value rather than drop it as a leading marker.
    EXPECT_TRUE(builder.addDocument("<opml><body><outline text='\xef\xbb\xbfword'/></body></opml>").ok());
    const auto entries = builder.takeEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->title, QString(QChar(0xFEFF)) + QStringLiteral("word"));
}

// libxml2 reports a failed encoding conversion without a parser context; such
// messages are the import's to report, never printed on standard error.
TEST(OPMLTreeBuilder, BrokenFilesPrintNothingOnStandardError) {
    const QByteArray opml = "<opml><body><outline text=\"a\"/></body></opml>";
    QByteArray utf32;
    // Every character becomes four bytes, the byte followed by three zero bytes, after a four-byte
    // prefix.
    utf32.append("\xFF\xFE\x00\x00", 4);
    for (const char c : opml) {
        utf32.append(c);
        utf32.append(3, '\0');
    }
    QByteArray invalidUnit = utf32;
    // Offset 8 lies after the prefix and the first character, so the extra four-byte unit sits
    // between the first and second characters.
    invalidUnit.insert(8, QByteArray("\x00\x00\x11\x00", 4));
    // Three separate failure paths: a bad unit in a four-byte stream, stray bytes under a declared
    // encoding, and an unclosed element.
    const QByteArray inputs[] = {invalidUnit, "<?xml version=\"1.0\" encoding=\"UTF-32\"?><opml>\xFF\xFF",
                                 "<opml><body><outline text=\"a\"></body>"};
    // The capture starts before any builder exists, so anything the parser library prints while
    // reading is caught.
    testsupport::StdoutCapture errors(STDERR_FILENO);
    for (const QByteArray& input : inputs) {
        OPMLTreeBuilder builder(anyNonEmptyAddress);
        EXPECT_FALSE(builder.addDocument(input).ok());
    }
    // Every failure must reach the caller only through its Status.
    EXPECT_EQ(errors.text(), QString());
}
