/*
 * Parses Atom documents through parsetest::parsed and checks the resulting feed and entries field
 * by field. The checks cover feed metadata, links and categories, entry dates, enclosures, content
 * and summary types, xhtml text constructs, ignored source elements, link relations and lengths,
 * and attribute decoding. Table-driven tests wrap each row in a minimal one-entry feed with
 * atomWithEntry and label failures with SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include "VellumParser/htmlentities.h"
#include "VellumParser/vellumatomfeedparser.h"
#include "parsehelpers.h"

using parsetest::parsed;

namespace {
QDateTime utc(int y, int mo, int d, int h, int mi, int s) {
    // Expected times are built in UTC so they compare equal to parsed timestamps ending in Z.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

VellumFeedPtr atomWithEntry(const QString& entryBody) {
    // %1 is the entry's inner markup, inserted unchanged, so each row must be well-formed XML by
    // itself.
    return parsed(VellumFeedKind::atom,
                  QStringLiteral("<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry>%1</entry></feed>")
                      .arg(entryBody));
}
} // namespace

TEST(VellumAtomFeedParser, ReadsEveryFieldOfAnEntry) {
    const auto feed = parsed(VellumFeedKind::atom, R"(<?xml version="1.0" encoding="utf-8"?>
<feed xmlns="http://www.w3.org/2005/Atom">
<title>Feed &amp;amp; title</title><subtitle>Sub</subtitle><id>urn:feed</id>
<updated>2021-02-03T04:05:06Z</updated>
<link rel="self" href="https://a.org/feed.xml"/><link rel="alternate" href="https://a.org/"/>
<link href="https://a.org/no-rel"/>
<category term="t" label="Label"/><category/>
<entry><id>urn:e1</id><title>Entry</title>
<updated>2021-02-03T04:05:06Z</updated><published>2021-01-01T00:00:00Z</published>
<link rel="alternate" href="https://a.org/e1"/>
<link rel="enclosure" type="audio/mpeg" length="123abc" href="https://a.org/e1.mp3"/>
<category term="c" label="C"/>
<summary>Short</summary><content type="html">&lt;p&gt;Long&lt;/p&gt;</content>
<rights>&amp;copy; me</rights></entry>
</feed>)");
    // After XML decoding the title reads "&amp; title"; the expectation shows a second decoding
    // down to "&".
    EXPECT_EQ(feed->title(), "Feed & title");
    EXPECT_EQ(feed->subtitle(), "Sub");
    EXPECT_EQ(feed->identifier(), "urn:feed");
    EXPECT_EQ(feed->dateUpdated(), utc(2021, 2, 3, 4, 5, 6));
    ASSERT_EQ(feed->links().size(), 2u) << "a feed link without rel is ignored";
    EXPECT_EQ(feed->links()[0]->relation(), VellumLinkRelation::self);
    // The feed URL comes from the alternate link, although the self link comes first.
    EXPECT_EQ(feed->url(), QUrl("https://a.org/"));
    ASSERT_EQ(feed->categories().size(), 2u) << "a category without attributes still counts";
    EXPECT_EQ(feed->categories()[0]->term(), "t");
    EXPECT_EQ(feed->categories()[0]->label(), "Label");
    EXPECT_EQ(feed->categories()[1]->term(), "");

    ASSERT_EQ(feed->entries().size(), 1u);
    const auto& entry = *feed->entries()[0];
    EXPECT_EQ(entry.identifier(), "urn:e1");
    EXPECT_EQ(entry.dateCreated(), utc(2021, 1, 1, 0, 0, 0));
    // Both updated and published set dateUpdated, and the element later in the document wins, so
    // published replaces the updated value.
    EXPECT_EQ(entry.dateUpdated(), utc(2021, 1, 1, 0, 0, 0)) << "published ends after updated";
    ASSERT_EQ(entry.links().size(), 1u);
    // The enclosure link goes to enclosures and not to links, which is why only the alternate link
    // is counted.
    ASSERT_EQ(entry.enclosures().size(), 1u);
    EXPECT_EQ(entry.enclosures()[0]->kind(), VellumEnclosure::Kind::audio);
    // "123abc" gives 123 as an enclosure length, while a link length with letters gives 0 (see
    // EntryLinks).
    EXPECT_EQ(entry.enclosures()[0]->length(), 123);
    ASSERT_EQ(entry.categories().size(), 1u);
    ASSERT_TRUE(entry.content());
    EXPECT_EQ(entry.content()->mimeType(), VellumContent::MIMEType::raw);
    EXPECT_EQ(entry.content()->content(), "<p>Long</p>");
    ASSERT_TRUE(entry.summary());
    EXPECT_EQ(entry.summary()->content(), "Short");
    EXPECT_EQ(entry.summary()->mimeType(), VellumContent::MIMEType::plain);
    // Rights is decoded twice, like the title: "&amp;copy;" becomes "&copy;" and then "©".
    EXPECT_EQ(entry.copyright(), QString::fromUtf8("© me"));
}

TEST(VellumAtomFeedParser, ContentTypes) {
    // Each row's content element is the whole entry body, so no summary element is present and the
    // shared-summary check below applies to every row.
    struct Row {
        const char* what;
        const char* content;
        VellumContent::MIMEType type;
        const char* text;
    } rows[] = {
        {"html is raw", R"(<content type="html">a</content>)", VellumContent::MIMEType::raw, "a"},
        {"HTML in capitals is plain", R"(<content type="HTML">a</content>)", VellumContent::MIMEType::plain,
         "a"},
        {"no type is plain", R"(<content>a</content>)", VellumContent::MIMEType::plain, "a"},
        {"xhtml is the markup inside its div, HTML",
         R"(<content type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml">a<br/></div></content>)",
         VellumContent::MIMEType::raw, "a<br/>"},
        {"CDATA when the text is blank", "<content type=\"html\">\n <![CDATA[ <b>x</b> ]]>\n</content>",
         VellumContent::MIMEType::raw, "<b>x</b>"},
    };
    for (const auto& row : rows) {
        // SCOPED_TRACE labels any failure in this iteration with the row's description.
        SCOPED_TRACE(row.what);
        const auto feed = atomWithEntry(QString::fromUtf8(row.content));
        ASSERT_EQ(feed->entries().size(), 1u);
        const auto& entry = *feed->entries()[0];
        ASSERT_TRUE(entry.content());
        EXPECT_EQ(entry.content()->mimeType(), row.type);
        EXPECT_EQ(entry.content()->content(), QString::fromUtf8(row.text));
        // The comparison is between pointers: without a summary element, the summary is the very
        // same content object.
        EXPECT_EQ(entry.summary(), entry.content()) << "an Atom entry without summary shares its content";
    }
}

// Markup in a content or summary of type xhtml is written back without its div; the
// elements inside it are no Atom elements. Rights, shown as text, keep the text.
TEST(VellumAtomFeedParser, XhtmlTextConstructsKeepTheirMarkup) {
    struct Row {
        const char* what;
        const char* xhtml; // the inside of each construct
        const char* markup;
        const char* text;
    } rows[] = {
        {"nested elements and attributes", R"(<div xmlns="http://www.w3.org/1999/xhtml">
<p class="lead">Hello <a href="https://a.org/?x=1&amp;y=2">world</a></p></div>)",
         R"(
<p class="lead">Hello <a href="https://a.org/?x=1&amp;y=2">world</a></p>)",
         "\nHello world"},
        {"escaped text stays escaped", R"(<div>1 &lt; 2 &amp;&amp; 3 &gt; 2 "q"</div>)",
         R"(1 &lt; 2 &amp;&amp; 3 &gt; 2 "q")", R"(1 < 2 && 3 > 2 "q")"},
        {"empty elements close themselves", R"(<div>a<br/>b<img src="i.png" alt='"x"'></img></div>)",
         R"(a<br/>b<img src="i.png" alt="&quot;x&quot;"/>)", "ab"},
        {"the div's prefix is dropped",
         R"(<xhtml:div xmlns:xhtml="http://www.w3.org/1999/xhtml"><xhtml:em>e</xhtml:em> <b>b</b></xhtml:div>)",
         "<em>e</em> <b>b</b>", "e b"},
        {"CDATA inside is text", "<div><![CDATA[<x>]]></div>", "&lt;x&gt;", "<x>"},
        {"Atom names inside are markup",
         "<div><title>t</title><link href='https://e.org/x' rel='alternate'/></div>",
         R"(<title>t</title><link href="https://e.org/x" rel="alternate"/>)", "t"},
        {"without a div everything inside", "text <b>bold</b>", "text <b>bold</b>", "text bold"},
        {"only the first div", "<div>one</div><div>two</div>", "one", "one"},
        {"an empty div", "<div/>", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString xhtml = QString::fromUtf8(row.xhtml);
        // The lambda uses EXPECT rather than ASSERT because ASSERT needs a void function; on a
        // missing entry it returns an empty one, and the ASSERT_TRUE on content below then reports
        // the failure.
        const auto entry = [&] {
            // The same xhtml goes into content, summary and rights: content and summary must get
            // its markup, rights only its text.
            const auto feed = atomWithEntry(QStringLiteral("<id>1</id>"
                                                           "<content type=\"xhtml\">%1</content>"
                                                           "<summary type=\"xhtml\">%1</summary>"
                                                           "<rights type=\"xhtml\">%1</rights>")
                                                .arg(xhtml));
            EXPECT_EQ(feed->entries().size(), 1u);
            return feed->entries().empty() ? std::make_shared<VellumEntry>() : feed->entries()[0];
        }();
        const QString markup = QString::fromUtf8(row.markup);
        ASSERT_TRUE(entry->content());
        EXPECT_EQ(entry->content()->content(), markup);
        ASSERT_TRUE(entry->summary());
        EXPECT_EQ(entry->summary()->content(), markup);
        EXPECT_EQ(entry->content()->mimeType(), VellumContent::MIMEType::raw);
        EXPECT_EQ(entry->copyright(), QString::fromUtf8(row.text));
        // The identifier and the empty link list show that id and link elements inside the xhtml,
        // as in the "Atom names inside are markup" row, are not taken as the entry's own.
        EXPECT_EQ(entry->identifier(), "1");
        EXPECT_TRUE(entry->links().empty());
    }
}

// A title of type xhtml is the text of its markup: an escaped tag in it is text, not
// markup, and is not decoded again.
TEST(VellumAtomFeedParser, XhtmlTitlesAndOtherTypes) {
    const auto feed = parsed(VellumFeedKind::atom, R"(<feed xmlns="http://www.w3.org/2005/Atom">
<title type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml">Feed <em>one</em> &amp;amp; more</div></title>
<subtitle type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml"><b>Sub</b> &lt;i&gt;</div></subtitle>
<entry><title type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml">
  A<sup>2</sup> &lt;blink&gt;</div></title>
<id type="xhtml"><div>not a text construct</div></id>
<summary type="text">plain <b>cut</b></summary>
<content type="XHTML"><div>x</div></content></entry>
</feed>)");
    // "&amp;amp;" is decoded once, by XML, to "&amp;", and the xhtml title keeps that text instead
    // of decoding it again.
    EXPECT_EQ(feed->title(), "Feed one &amp; more");
    EXPECT_EQ(feed->subtitle(), "Sub <i>");
    ASSERT_EQ(feed->entries().size(), 1u);
    const auto& entry = *feed->entries()[0];
    // The leading newline and blanks are gone, and the sup element contributes only its text "2".
    EXPECT_EQ(entry.title(), "A2 <blink>");
    EXPECT_EQ(entry.identifier(), "") << "only text constructs collect markup";
    ASSERT_TRUE(entry.summary());
    EXPECT_EQ(entry.summary()->content(), "") << "other types keep the text rule";
    ASSERT_TRUE(entry.content());
    EXPECT_EQ(entry.content()->content(), "") << "the type is matched exactly";
    EXPECT_EQ(entry.content()->mimeType(), VellumContent::MIMEType::plain);
}

// Planet-style feeds copy each post's blog into a source element; its title, id,
// dates and links are the blog's, never the post's.
TEST(VellumAtomFeedParser, AnEntrysSourceIsIgnored) {
    // Entry one puts its source, which holds a nested source, before its own fields; entry two
    // puts it after its title and id, so both positions are checked.
    const auto feed =
        parsed(VellumFeedKind::atom, R"(<feed xmlns="http://www.w3.org/2005/Atom"><title>Planet</title>
<entry><source><title>Alice's Blog</title><id>urn:alice</id><updated>2000-01-01T00:00:00Z</updated>
<link rel="alternate" href="https://alice.org/"/><category term="blog"/><source><title>deeper</title></source>
<rights>A</rights></source>
<title>Post one</title><id>urn:alice:1</id><updated>2021-02-03T04:05:06Z</updated>
<link rel="alternate" href="https://alice.org/1"/><content type="html">one</content></entry>
<entry><title>Post two</title><id>urn:alice:2</id>
<source><title>Alice's Blog</title><id>urn:alice</id><link rel="alternate" href="https://alice.org/"/></source>
<link rel="alternate" href="https://alice.org/2"/></entry>
</feed>)");
    EXPECT_EQ(feed->title(), "Planet");
    // The source's alternate link reaches neither the feed nor the entry, so the feed ends up with
    // no links.
    EXPECT_TRUE(feed->links().empty());
    ASSERT_EQ(feed->entries().size(), 2u);
    const auto& one = *feed->entries()[0];
    EXPECT_EQ(one.title(), "Post one");
    EXPECT_EQ(one.identifier(), "urn:alice:1");
    // The source's updated value does not replace the entry's own.
    EXPECT_EQ(one.dateUpdated(), utc(2021, 2, 3, 4, 5, 6));
    EXPECT_EQ(one.url(), QUrl("https://alice.org/1"));
    ASSERT_EQ(one.links().size(), 1u);
    EXPECT_TRUE(one.categories().empty());
    EXPECT_EQ(one.copyright(), "");
    ASSERT_TRUE(one.content());
    EXPECT_EQ(one.content()->content(), "one");
    const auto& two = *feed->entries()[1];
    EXPECT_EQ(two.title(), "Post two");
    // key() is the identifier when one is present.
    EXPECT_EQ(two.key(), "urn:alice:2");
    EXPECT_EQ(two.url(), QUrl("https://alice.org/2"));
}

TEST(VellumAtomFeedParser, EntryLinks) {
    // The rows rely on rel being read case-insensitively ("RELATED", "Enclosure"), on an href with
    // a blank being dropped, and on an enclosure link going to enclosures instead of links.
    struct Row {
        const char* what;
        const char* links;
        size_t linkCount;
        size_t enclosureCount;
        VellumLinkRelation relation;
        qint64 length;
    } rows[] = {
        {"no rel is unknown", R"(<link href="https://a.org/1"/>)", 1, 0, VellumLinkRelation::unknown, 0},
        {"rel in capitals", R"(<link rel="RELATED" href="https://a.org/1"/>)", 1, 0,
         VellumLinkRelation::related, 0},
        {"length that is a number", R"(<link rel="alternate" length="42" href="https://a.org/1"/>)", 1, 0,
         VellumLinkRelation::alternate, 42},
        {"length with letters is 0", R"(<link rel="alternate" length="42a" href="https://a.org/1"/>)", 1, 0,
         VellumLinkRelation::alternate, 0},
        {"href with a blank is dropped", R"(<link rel="alternate" href="https://a.org/a b"/>)", 0, 0,
         VellumLinkRelation::alternate, 0},
        {"no href", R"(<link rel="alternate"/>)", 0, 0, VellumLinkRelation::alternate, 0},
        {"enclosure without type is other", R"(<link rel="Enclosure" href="https://a.org/v"/>)", 0, 1,
         VellumLinkRelation::alternate, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto feed = atomWithEntry(QString::fromUtf8(row.links));
        ASSERT_EQ(feed->entries().size(), 1u);
        const auto& entry = *feed->entries()[0];
        ASSERT_EQ(entry.links().size(), row.linkCount);
        EXPECT_EQ(entry.enclosures().size(), row.enclosureCount);
        // Relation and length are checked only for rows that keep exactly one link.
        if (row.linkCount == 1) {
            EXPECT_EQ(entry.links()[0]->relation(), row.relation);
            EXPECT_EQ(entry.links()[0]->length(), row.length);
            EXPECT_EQ(entry.url(), entry.links()[0]->url())
                << "the only link is the URL whatever its relation";
        }
    }
}

TEST(VellumAtomFeedParser, AttributeValuesKeepTheirAmpersands) {
    const auto feed =
        atomWithEntry(R"(<link rel="alternate" title="A &amp; B" href="https://a.org/?x=1&amp;y=2"/>)");
    ASSERT_EQ(feed->entries().size(), 1u);
    const auto& link = *feed->entries()[0]->links()[0];
    // Attribute values are decoded once: "A &amp; B" becomes "A & B", and the href's "&amp;"
    // becomes a plain '&' in the URL's query.
    EXPECT_EQ(link.title(), "A & B");
    EXPECT_EQ(link.url(), QUrl("https://a.org/?x=1&y=2"));
}
