/*
 * Exercises the feed data model directly, without parsing. It checks how an entry derives its key,
 * URL and kept state key from its title, identifier and links, and when content doubles as
 * summary. It also checks how link sets decide equality and keep the first of equal links,
 * including their indexed form for large sets. The rest covers the enumerations' integer and
 * rel-text conversions, and how content decodes references and stores any text exactly in fewer
 * bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "VellumParser/vellumfeed.h"
#include "support/qstringprinter.h"

namespace {
VellumLinkPtr makeLink(std::optional<QString> url, VellumLinkRelation relation, const QString& title = {},
                       qint64 length = 0) {
    auto link = std::make_shared<VellumLink>();
    // With no url, setUrl is never called, which gives a link whose missing URL compares equal to
    // any URL.
    if (url)
        link->setUrl(QUrl(*url));
    link->setRelation(relation);
    link->setTitle(title);
    link->setLength(length);
    return link;
}
} // namespace

TEST(VellumEntry, KeyFallsBackFromIdentifierToUrlToTitle) {
    VellumEntry entry;
    // A fresh entry has no identifier, link or title, so its key is empty.
    EXPECT_EQ(entry.key(), QString());
    entry.setTitle("A title");
    EXPECT_EQ(entry.key(), "A title");
    entry.insertLink(makeLink("https://example.org/a", VellumLinkRelation::self));
    EXPECT_EQ(entry.key(), "https://example.org/a") << "a single link of any relation is the URL";
    // The identifier outranks both the link URL and the title.
    entry.setIdentifier("urn:id:1");
    EXPECT_EQ(entry.key(), "urn:id:1");
}

TEST(VellumEntry, UrlRulesForLinkSets) {
    // The two self links get different titles so the set keeps both; with two links and no
    // alternate, the entry has no URL.
    struct Row {
        const char* what;
        std::vector<VellumLinkPtr> links;
        std::optional<QString> expected;
    } rows[] = {
        {"no links", {}, std::nullopt},
        {"one self link", {makeLink("https://e.org/s", VellumLinkRelation::self)}, "https://e.org/s"},
        {"self then alternate",
         {makeLink("https://e.org/s", VellumLinkRelation::self),
          makeLink("https://e.org/a", VellumLinkRelation::alternate)},
         "https://e.org/a"},
        {"two self links",
         {makeLink("https://e.org/1", VellumLinkRelation::self, "one"),
          makeLink("https://e.org/2", VellumLinkRelation::self, "two")},
         std::nullopt},
        {"only link without url", {makeLink(std::nullopt, VellumLinkRelation::related)}, std::nullopt},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        VellumEntry entry;
        for (auto& link : row.links)
            entry.insertLink(link);
        const auto url = entry.url();
        // Presence is compared first, so a wrong nullopt fails here rather than at the
        // dereference.
        ASSERT_EQ(url.has_value(), row.expected.has_value());
        if (url) {
            EXPECT_EQ(url->toString(), *row.expected);
        }
    }
}

// A key kept at the end of a parse must not outlive a change of what it is made of.
TEST(VellumEntry, KeptStateKeyFollowsTitleAndLinkChanges) {
    // Expected keys are the title, '&', then the entry URL or nothing; after a related link is
    // added there are two links and no alternate, so the key is "t&".
    struct Row {
        const char* what;
        std::function<void(VellumEntry&)> change;
        QString key;
    } rows[] = {
        {"title", [](VellumEntry& entry) { entry.setTitle("u"); }, "u&https://e.org/self"},
        {"an alternate link after the only link",
         [](VellumEntry& entry) {
             entry.insertLink(makeLink("https://e.org/alt", VellumLinkRelation::alternate));
         },
         "t&https://e.org/alt"},
        {"a second link that leaves no alternate",
         [](VellumEntry& entry) {
             entry.insertLink(makeLink("https://e.org/r", VellumLinkRelation::related));
         },
         "t&"},
        {"links replaced",
         [](VellumEntry& entry) {
             VellumLinkSet links;
             links.insert(makeLink("https://e.org/new", VellumLinkRelation::via));
             entry.setLinks(std::move(links));
         },
         "t&https://e.org/new"},
        {"links cleared", [](VellumEntry& entry) { entry.setLinks({}); }, "t&"},
        // Not part of the key, unlike the entry's identity key.
        {"identifier, state and content",
         [](VellumEntry& entry) {
             entry.setIdentifier("urn:x");
             entry.setState(VellumEntry::State::read);
             entry.setContent(std::make_shared<VellumContent>(VellumContent::MIMEType::plain, "c"));
         },
         "t&https://e.org/self"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        VellumEntry entry;
        entry.setTitle("t");
        entry.insertLink(makeLink("https://e.org/self", VellumLinkRelation::self));
        entry.keepStateKey();
        row.change(entry);
        EXPECT_EQ(entry.stateKey(), row.key);
        EXPECT_EQ(entry.takeStateKey(), row.key);
        // takeStateKey hands back the current key, and a later stateKey computes it again rather
        // than returning empty.
        EXPECT_EQ(entry.stateKey(), row.key) << "a taken key is made again";
    }
}

TEST(VellumFeed, UrlPrefersFirstAlternateElseFirstLink) {
    auto feed = std::make_shared<VellumFeed>(VellumFeedKind::rss);
    EXPECT_FALSE(feed->url());
    // links() returns a mutable list, so the test appends directly, without a link set's
    // deduplication.
    feed->links().push_back(makeLink("https://e.org/self", VellumLinkRelation::self));
    feed->links().push_back(makeLink("https://e.org/rel", VellumLinkRelation::related));
    // With no alternate link the first link wins: self, added before related.
    EXPECT_EQ(feed->url()->toString(), "https://e.org/self");
    feed->links().push_back(makeLink("https://e.org/alt", VellumLinkRelation::alternate));
    feed->links().push_back(makeLink("https://e.org/alt2", VellumLinkRelation::alternate));
    // The first alternate wins even though self and related were added earlier.
    EXPECT_EQ(feed->url()->toString(), "https://e.org/alt");
}

TEST(VellumEntry, ContentBecomesSummaryOnlyForAtomFeedsWithoutSummary) {
    struct Row {
        const char* what;
        VellumFeedKind kind;
        bool hasSummary;
        bool feedAlive;
        bool expectCopy;
    } rows[] = {
        {"atom, no summary", VellumFeedKind::atom, false, true, true},
        {"atom, summary present", VellumFeedKind::atom, true, true, false},
        {"rss", VellumFeedKind::rss, false, true, false},
        {"atom feed gone", VellumFeedKind::atom, false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto feed = std::make_shared<VellumFeed>(row.kind);
        VellumEntry entry;
        // The copy is decided when content is set, from the feed kind and from the summary present
        // at that moment.
        entry.setFeed(feed);
        auto summary = std::make_shared<VellumContent>(VellumContent::MIMEType::plain, "s");
        if (row.hasSummary)
            entry.setSummary(summary);
        // The entry does not keep the feed alive: once its only owner resets, setContent no longer
        // sees an Atom feed and makes no copy.
        if (!row.feedAlive)
            feed.reset();
        auto content = std::make_shared<VellumContent>(VellumContent::MIMEType::raw, "c");
        entry.setContent(content);
        EXPECT_EQ(entry.content(), content);
        // The expected summary is the content object itself when copied, otherwise the summary
        // that was set, or null.
        const VellumContentPtr expected = row.expectCopy ? content : (row.hasSummary ? summary : nullptr);
        EXPECT_EQ(entry.summary(), expected);
    }
}

TEST(VellumCategory, TermFillsOnlyAnEmptyLabel) {
    VellumCategory category;
    category.setTerm("first");
    // With an empty label, setting the term also sets the label; the second term leaves the now
    // non-empty label alone.
    EXPECT_EQ(category.label(), "first");
    category.setTerm("second");
    EXPECT_EQ(category.term(), "second");
    EXPECT_EQ(category.label(), "first");
}

TEST(VellumLink, EqualityIgnoresLengthAndAMissingUrl) {
    VellumLinkSet set;
    auto withUrl = makeLink("https://e.org/a", VellumLinkRelation::alternate, "t", 1);
    EXPECT_TRUE(set.insert(withUrl));
    // insert returns whether the link was new: a link without URL and one with length 99 both
    // equal withUrl, while a different URL or a different relation makes a new member.
    EXPECT_FALSE(set.insert(makeLink(std::nullopt, VellumLinkRelation::alternate, "t")));
    EXPECT_FALSE(set.insert(makeLink("https://e.org/a", VellumLinkRelation::alternate, "t", 99)));
    EXPECT_TRUE(set.insert(makeLink("https://e.org/b", VellumLinkRelation::alternate, "t")));
    EXPECT_TRUE(set.insert(makeLink("https://e.org/a", VellumLinkRelation::related, "t")));
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(set[0], withUrl) << "the first of two equal links stays";
    // Equal links must hash alike, and a link without URL equals one with any URL, so these two
    // must hash the same.
    EXPECT_EQ(makeLink(std::nullopt, VellumLinkRelation::via, "x")->hash(),
              makeLink("https://e.org", VellumLinkRelation::via, "x")->hash());
}

// Links keep their URLs compactly: what they give back is the URL they were given, and
// two links compare (and hash) as their URLs do, also for URLs that read back from their
// text differently or not at all.
TEST(VellumLink, KeepsItsUrlExactlyAndComparesAsTheUrlsDo) {
    // The list holds differently spelled URLs, invalid ones, and empty ones built in two ways, so
    // link equality is tested against QUrl's own answer for each pair.
    const std::vector<QUrl> urls = {
        QUrl(),
        QUrl(QString()),
        QUrl("https://e.org/a?q=1&r=%26#f"),
        QUrl("HTTPS://E.ORG/a?q=1&r=%26#f"),
        QUrl("https://e.org/%7Ea"),
        QUrl("https://e.org/~a"),
        QUrl("https://e.org/a%2Fb"),
        QUrl("https://e.org/a/b"),
        QUrl("https://b\u00fccher.example/\u00e9t\u00e9"),
        QUrl("https://xn--bcher-kva.example/%C3%A9t%C3%A9"),
        QUrl("https://user:pw@e.org:8080/"),
        QUrl("file:///x"),
        QUrl("file:/x"),
        QUrl("relative/path?x"),
        QUrl("http://[::1"),
        QUrl("http://e.org/a b"),
        QUrl("mailto:someone@e.org"),
    };
    for (const QUrl& url : urls) {
        SCOPED_TRACE(url.toString().toStdString());
        VellumLink link;
        link.setUrl(url);
        ASSERT_TRUE(link.url());
        EXPECT_EQ(*link.url(), url);
        EXPECT_EQ(link.url()->toString(), url.toString());
        EXPECT_EQ(link.url()->toString(QUrl::FullyEncoded), url.toString(QUrl::FullyEncoded));
        EXPECT_EQ(link.url()->isValid(), url.isValid());
        const VellumEnclosure enclosure(url, 0, VellumEnclosure::Kind::other);
        EXPECT_EQ(enclosure.url(), url);
        EXPECT_EQ(enclosure.url().toString(), url.toString());
        for (const QUrl& other : urls) {
            SCOPED_TRACE(other.toString().toStdString());
            VellumLink otherLink;
            otherLink.setUrl(other);
            // Each pair is checked in both orders, so link equality must agree with QUrl's == for
            // every combination, a URL with itself included.
            EXPECT_EQ(link == otherLink, url == other);
            if (url == other) {
                // urlHash must agree only for equal URLs; unequal ones may still share a hash.
                EXPECT_EQ(link.urlHash(), otherLink.urlHash());
            }
        }
    }
}

// Large sets are indexed; they must keep the first of equal links exactly as a
// pairwise comparison with every member would, also for URLs that compare equal in
// different forms and for links without URL, which equal any URL.
TEST(VellumLinkSet, LargeSetsKeepWhatPairwiseComparisonKeeps) {
    // nullopt leaves the link without URL, unlike QUrl(), which sets an empty one.
    const std::vector<std::optional<QUrl>> urls = {
        std::nullopt,
        QUrl(),
        QUrl(QString()),
        QUrl("https://e.org/a"),
        QUrl("HTTPS://E.ORG/a"),
        QUrl("https://e.org/b"),
        QUrl("file:///x"),
        QUrl("file:/x"),
        QUrl("https://e.org/a#f"),
        QUrl("https://e.org/%7Ea"),
        QUrl("https://e.org/~a"),
    };
    const QString titles[] = {QString(), "t", "T"};
    const VellumLinkRelation relations[] = {VellumLinkRelation::alternate, VellumLinkRelation::self};
    std::vector<VellumLinkPtr> candidates;
    // 3 copies × 11 URLs × 3 titles × 2 relations give 198 candidates; each copy differs only in
    // length, which equality ignores, so every link has at least two equals.
    for (int copy = 0; copy < 3; ++copy) {
        for (const auto& url : urls) {
            for (const QString& title : titles) {
                for (VellumLinkRelation relation : relations) {
                    auto link = std::make_shared<VellumLink>();
                    link->setUrl(url);
                    link->setTitle(title);
                    link->setRelation(relation);
                    link->setLength(copy);
                    candidates.push_back(std::move(link));
                }
            }
        }
    }
    // Several orders, so that links without URL arrive before and after the others.
    for (unsigned seed : {1u, 7u, 42u, 1234u}) {
        SCOPED_TRACE(seed);
        std::vector<VellumLinkPtr> order = candidates;
        unsigned state = seed;
        // The shuffle uses its own arithmetic generator, so each seed gives the same order on
        // every platform and standard library.
        for (std::size_t i = order.size(); i > 1; --i) {
            state = state * 1103515245u + 12345u;
            std::swap(order[i - 1], order[(state >> 8) % i]);
        }
        VellumLinkSet set;
        std::vector<VellumLinkPtr> reference;
        for (const auto& link : order) {
            // The reference keeps a link only if no kept link equals it; this is the pairwise rule
            // the set's index must reproduce.
            const bool isNew = std::none_of(reference.begin(), reference.end(),
                                            [&link](const VellumLinkPtr& kept) { return *kept == *link; });
            if (isNew)
                reference.push_back(link);
            ASSERT_EQ(set.insert(link), isNew);
        }
        ASSERT_GT(reference.size(), 16u) << "the set must grow past its unindexed size";
        ASSERT_EQ(set.size(), reference.size());
        for (std::size_t i = 0; i < reference.size(); ++i)
            EXPECT_EQ(set[i], reference[i]);
        // Every candidate has an equal kept member, whether it was inserted or rejected.
        for (const auto& link : candidates)
            EXPECT_TRUE(set.contains(*link));
        const VellumLinkSet copy = set;
        // Inserting into a temporary copy of the copy shows that a copied set still finds an
        // existing equal link.
        EXPECT_FALSE(VellumLinkSet(copy).insert(candidates.front()));
        EXPECT_FALSE(set.contains(*makeLink("https://e.org/new", VellumLinkRelation::via)));
        // A copy has an index of its own: what it gains, the original does not find.
        VellumLinkSet assigned;
        // Copy assignment must give assigned an index of its own: the new link added to it is
        // found there but not in set.
        assigned = set;
        for (const auto& link : candidates)
            EXPECT_TRUE(assigned.contains(*link));
        EXPECT_TRUE(assigned.insert(makeLink("https://e.org/new", VellumLinkRelation::via)));
        EXPECT_TRUE(assigned.contains(*makeLink("https://e.org/new", VellumLinkRelation::via)));
        EXPECT_FALSE(set.contains(*makeLink("https://e.org/new", VellumLinkRelation::via)));
    }
}

TEST(VellumEnumerations, OutOfRangeIntegersGiveNoValue) {
    // Only 0 and 1 map to states; MIME types also take 0 and 1, relations 0 to 5 with 5 being
    // unknown, and enclosure kinds 0 to 3.
    EXPECT_FALSE(VellumEntry::stateFromInt(2));
    EXPECT_FALSE(VellumEntry::stateFromInt(-1));
    EXPECT_EQ(VellumEntry::stateFromInt(1), VellumEntry::State::read);
    EXPECT_FALSE(VellumContent::mimeTypeFromInt(2));
    EXPECT_EQ(VellumContent::mimeTypeFromInt(1), VellumContent::MIMEType::raw);
    EXPECT_FALSE(linkRelationFromInt(6));
    EXPECT_EQ(linkRelationFromInt(5), VellumLinkRelation::unknown);
    EXPECT_FALSE(VellumEnclosure::kindFromInt(4));
    EXPECT_EQ(VellumEnclosure::kindFromInt(3), VellumEnclosure::Kind::image);
}

TEST(VellumLinkRelation, RelTextsRoundTripCaseInsensitively) {
    EXPECT_EQ(linkRelationFromRel("ALTERNATE"), VellumLinkRelation::alternate);
    EXPECT_EQ(linkRelationFromRel("Self"), VellumLinkRelation::self);
    EXPECT_EQ(linkRelationFromRel(""), VellumLinkRelation::unknown);
    EXPECT_EQ(linkRelationFromRel("edit"), VellumLinkRelation::unknown);
    // relText(unknown) is "__unknown__", which reads back as unknown, like any unrecognised rel
    // text such as "edit".
    EXPECT_EQ(linkRelationFromRel(relText(VellumLinkRelation::unknown)), VellumLinkRelation::unknown);
    EXPECT_EQ(relText(VellumLinkRelation::unknown), "__unknown__");
}

TEST(VellumEntry, EnclosuresAreKeptByIdentity) {
    VellumEntry entry;
    // The two enclosures are equal in value but separate objects, and both are kept.
    entry.insertEnclosure(
        std::make_shared<VellumEnclosure>(QUrl("https://e.org/a.mp3"), 10, VellumEnclosure::Kind::audio));
    entry.insertEnclosure(
        std::make_shared<VellumEnclosure>(QUrl("https://e.org/a.mp3"), 10, VellumEnclosure::Kind::audio));
    EXPECT_EQ(entry.enclosures().size(), 2u);
}

TEST(VellumContent, DecodesCharacterReferencesAtConstruction) {
    // Decimal 8217 decodes to U+2019 and hexadecimal 41 to 'A'; an unknown name such as &bogus;
    // stays as written.
    VellumContent content(VellumContent::MIMEType::raw, "a &amp; b &#8217; &#x41; &bogus;");
    EXPECT_EQ(content.content(), QString::fromUtf8("a & b \u2019 A &bogus;"));
}

TEST(VellumContent, PlainTextRemovesMarkup) {
    // content() holds the decoded markup "<b>bold</b> text", and plainText() strips the tags from
    // that.
    VellumContent content(VellumContent::MIMEType::raw, "&lt;b&gt;bold&lt;/b&gt; text");
    EXPECT_EQ(content.content(), "<b>bold</b> text");
    EXPECT_EQ(content.plainText(), "bold text");
}

TEST(VellumContent, KeepsEveryTextExactly) {
    const QChar nul(u'\0');
    const QString longMixed =
        QString("<p>Lorem ipsum \u00e9 dolor \u201csit\u201d amet.</p>").repeated(20000);
    struct Row {
        const char* what;
        QString text;
    } rows[] = {
        // Texts that UTF-8 keeps smaller than UTF-16.
        {"empty", QString()},
        {"ascii markup", "<p>Fish <b>and</b> chips</p>"},
        {"accents and typographic quotes", QString::fromUtf8("caf\u00e9 \u201cna\u00efve\u201d \u2026")},
        {"right to left with marks",
         QString::fromUtf8("\u200f\u05e9\u05dc\u05d5\u05dd abc \u0645\u0631\u062d\u0628\u0627")},
        {"nul inside and at both ends", nul + QString("a") + nul + QString("b") + nul},
        // QString::fromUtf8 would drop it from the row itself.
        {"leading byte order mark", QChar(0xFEFF) + QString("<p>text</p>")},
        {"emoji as a surrogate pair", QString::fromUtf8("ok \U0001F600 ok")},
        {"replacement character and a noncharacter", QString::fromUtf8("\ufffd\uffff")},
        {"long", longMixed},
        // Texts UTF-8 would make larger or could not carry: kept as UTF-16.
        {"cjk", QString::fromUtf8("\u65b0\u805e\u306e\u8a18\u4e8b\u3067\u3059")},
        {"unpaired high surrogate", QString("a") + QChar(0xD800) + QString("b")},
        {"unpaired low surrogate at the end", QString("ab") + QChar(0xDC00)},
        {"a surrogate pair cut at the end", QString("ab") + QChar(0xD83D)},
        {"surrogates in the wrong order", QString(QChar(0xDC00)) + QChar(0xD800)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Starting empty and then calling setContent tests the setter's storage; the constructor
        // check below tests the other path.
        VellumContent content(VellumContent::MIMEType::plain, QString());
        content.setContent(row.text);
        EXPECT_EQ(content.content(), row.text);
        EXPECT_EQ(content.content().size(), row.text.size());
        EXPECT_EQ(content.isEmpty(), row.text.isEmpty());
        // keptBytes may not exceed two bytes per QChar for any row; the long row, 38 characters
        // repeated 20000 times, must stay within 1,520,000 bytes.
        EXPECT_LE(content.keptBytes(), row.text.size() * qsizetype(sizeof(QChar)));
        // Without references to decode, the constructor keeps the text as given too.
        EXPECT_EQ(VellumContent(VellumContent::MIMEType::raw, row.text).content(), row.text);
    }
}

TEST(VellumContent, KeepsMarkupPackedAndShortTextsPlain) {
    struct Row {
        const char* what;
        QString text;
        // mostKeptBytes is the cap: 29 characters × 1000 of markup must fit in 2000 bytes, the
        // Chinese row's 12000 characters as well, and the 13-character short paragraph in 16
        // bytes, under its 26 UTF-16 bytes.
        qsizetype mostKeptBytes;
    } rows[] = {
        {"markup", QString("<p>A paragraph of markup.</p>").repeated(1000), 2000},
        // UTF-8 takes more bytes than UTF-16 for these, packed far fewer.
        {"markup in Chinese", QString::fromUtf8("<p>新聞の記事</p>").repeated(1000), 2000},
        {"a short paragraph", "<p>Short.</p>", 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const VellumContent content(VellumContent::MIMEType::raw, row.text);
        EXPECT_LE(content.keptBytes(), row.mostKeptBytes);
        EXPECT_EQ(content.content(), row.text);
        EXPECT_FALSE(content.isEmpty());
    }
}
