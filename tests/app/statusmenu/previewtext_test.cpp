/*
 * Tests for the plain-text preview of feed content. RSS and Atom fixtures are read by the
 * program's own feed parser, and named entries are turned into text through previewText. A table
 * of small HTML snippets goes through previewTextFromHtml directly.
 */
#include <QFile>
#include <gtest/gtest.h>

#include "VellumParser/vellumcontent.h"
#include "VellumParser/vellumfeed.h"
#include "VellumParser/vellumfeedparser.h"
#include "app/statusmenu/previewtext.h"

namespace {

// The feed at `name` in the preview fixtures, read by the program's own reader.
VellumFeedPtr fixtureFeed(const QString& name, VellumFeedKind kind) {
    QFile file(QStringLiteral(NEWSDROP_TEST_DATA_DIR "/app/preview/") + name);
    // EXPECT rather than ASSERT: a missing fixture is reported, and the test goes on with empty
    // content.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    auto feed = std::make_shared<VellumFeed>(kind);
    auto parser = makeFeedParser(kind, feed, QString::fromUtf8(file.readAll()), QStringConverter::Utf8);
    // The result callback is ignored, and the feed is read as soon as parse returns, so the
    // entries must be filled in by then.
    parser->parse([](const VellumFeedParser::Result&) {});
    return feed;
}

QString previewOf(const VellumFeedPtr& feed, const QString& title) {
    for (const auto& entry : feed->entries()) {
        // Entries without content are skipped, and the first match by title wins.
        if (entry->title() == title && entry->content())
            return previewText(*entry->content());
    }
    // Records a failure without stopping; the empty string then also fails the comparison.
    ADD_FAILURE() << "no entry " << title.toStdString();
    return {};
}

} // namespace

TEST(PreviewText, TypicalFeedSummariesReadAsText) {
    const VellumFeedPtr rss = fixtureFeed("summaries.rss", VellumFeedKind::rss);
    const VellumFeedPtr atom = fixtureFeed("summaries.atom", VellumFeedKind::atom);
    // Entities become real characters, paragraphs become blank lines and list items become
    // bullets, while Atom text-type content keeps its angle brackets and ampersands literally.
    const struct {
        VellumFeedPtr feed;
        const char* title;
        QString expected;
    } cases[] = {
        {rss, "escaped",
         QString::fromUtf8("First\u00a0paragraph \u2014 with \u201cquotes\u201d.\n\nSecond\nline")},
        {rss, "cdata",
         QString::fromUtf8("Heading\n\nText spread over lines & more\u2026\n\n\u2022 one\n\u2022 two\n\n"
                           "R&D costs 5 \u20ac")},
        {rss, "plain", "Just a sentence, 3 < 4."},
        {atom, "html",
         QString::fromUtf8("It\u2019s here\u00a0\u2014 finally.\n\nQuoted & cited\n\nRead more")},
        {atom, "text", "Plain text keeps <tags> as written & so on."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(previewOf(c.feed, c.title), c.expected) << c.title;
}

// Each row maps an input to its text. For example, in "a<br>b<br/><br />c" every br form yields
// one newline, so two in a row give a blank line. Comments, script and head are dropped, a
// trailing unclosed tag is cut, and an entity escaped twice is decoded only once.
TEST(PreviewText, MarkupEdgeCases) {
    const struct {
        const char* html;
        const char* expected;
    } cases[] = {
        {"a<br>b<br/><br />c", "a\nb\n\nc"},
        {"<p>one</p><p></p><p>two</p>", "one\n\ntwo"},
        {"x <!-- <p>hidden</p> --> y", "x y"},
        {"<a title=\"a > b\" href=\"#\">link</a> text", "link text"},
        {"5 < 6 and 7 > 3", "5 < 6 and 7 > 3"},
        {"<pre>  keep\n    indent</pre>after", "  keep\n    indent\n\nafter"},
        {"cut <b", "cut"},
        {"<SCRIPT>x()</SCRIPT><P>Upper</P>", "Upper"},
        {"&amp;lt;p&amp;gt; is a tag", "&lt;p&gt; is a tag"},
        {"<head><title>T</title></head><body>Body</body>", "Body"},
    };
    // Streaming the input names the failing row.
    for (const auto& c : cases)
        EXPECT_EQ(previewTextFromHtml(QString::fromUtf8(c.html)), QString::fromUtf8(c.expected)) << c.html;
}
