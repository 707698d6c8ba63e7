#include <QJsonArray>
#include <QThread>
#include <QTimeZone>
#include <QtEndian>
#include <gtest/gtest.h>

#include "VellumParser/packedtext.h"
#include "VellumParser/vellumfeedcodec.h"
#include "feeddump.h"
#include "goldenfeeds.h"
#include "support/qstringprinter.h"
#include "support/threadjoin.h"

namespace codectest {

// The shared entry's content: long enough to be kept packed.
const QString packedContentText = QStringLiteral("<p>ASCII</p>").repeated(20);

VellumLinkPtr link(const std::optional<QString>& url, VellumLinkRelation relation, const QString& title = {},
                   qint64 length = 0) {
    auto made = makeVellumLink(url ? std::optional<QUrl>(QUrl(*url)) : std::nullopt, relation);
    made->setTitle(title);
    made->setLength(length);
    return made;
}

VellumCategoryPtr category(const QString& term, const std::optional<QString>& label) {
    auto made = std::make_shared<VellumCategory>();
    made->setTerm(term);
    if (label)
        made->setLabel(*label);
    return made;
}

void expectSameDate(const QDateTime& decoded, const QDateTime& original) {
    EXPECT_EQ(decoded.isNull(), original.isNull());
    EXPECT_EQ(decoded.isValid(), original.isValid());
    if (!original.isValid())
        return;
    EXPECT_EQ(decoded, original);
    EXPECT_EQ(decoded.timeSpec(), original.timeSpec());
    EXPECT_EQ(decoded.offsetFromUtc(), original.offsetFromUtc());
    EXPECT_EQ(decoded.toString(Qt::ISODateWithMs), original.toString(Qt::ISODateWithMs));
}

void expectSameText(const QString& decoded, const QString& original) {
    EXPECT_EQ(decoded, original);
    EXPECT_EQ(decoded.isNull(), original.isNull());
}

void expectSameContent(const VellumContentPtr& decoded, const VellumContentPtr& original) {
    ASSERT_EQ(decoded == nullptr, original == nullptr);
    if (!original)
        return;
    EXPECT_EQ(decoded->mimeType(), original->mimeType());
    EXPECT_EQ(decoded->content(), original->content());
    // The same kept form: UTF-8 and UTF-16 differ in size.
    EXPECT_EQ(decoded->keptBytes(), original->keptBytes());
}

void expectSameLinks(const auto& decoded, const auto& original) {
    ASSERT_EQ(decoded.size(), original.size());
    for (size_t i = 0; i < original.size(); ++i) {
        EXPECT_EQ(decoded[i]->urlHash(), original[i]->urlHash());
        EXPECT_EQ(decoded[i]->hasUrl(), original[i]->hasUrl());
        expectSameText(decoded[i]->title(), original[i]->title());
    }
}

void expectSameCategories(const std::vector<VellumCategoryPtr>& decoded,
                          const std::vector<VellumCategoryPtr>& original) {
    ASSERT_EQ(decoded.size(), original.size());
    for (size_t i = 0; i < original.size(); ++i) {
        expectSameText(decoded[i]->term(), original[i]->term());
        expectSameText(decoded[i]->label(), original[i]->label());
    }
}

// What the dump does not show: exact dates, null texts, kept forms, URL hashes, shared
// contents, the entries' feed and state keys.
void expectSameBeyondDump(const VellumFeedPtr& decoded, const VellumFeed& original) {
    expectSameText(decoded->identifier(), original.identifier());
    expectSameText(decoded->title(), original.title());
    expectSameText(decoded->subtitle(), original.subtitle());
    expectSameText(decoded->languageCode(), original.languageCode());
    expectSameText(decoded->copyright(), original.copyright());
    expectSameText(decoded->version(), original.version());
    expectSameDate(decoded->datePublished(), original.datePublished());
    expectSameDate(decoded->dateUpdated(), original.dateUpdated());
    expectSameLinks(decoded->links(), original.links());
    expectSameCategories(decoded->categories(), original.categories());
    EXPECT_FALSE(decoded->data());
    ASSERT_EQ(decoded->entries().size(), original.entries().size());
    for (size_t i = 0; i < original.entries().size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const VellumEntry& entry = *decoded->entries()[i];
        const VellumEntry& source = *original.entries()[i];
        expectSameText(entry.identifier(), source.identifier());
        expectSameText(entry.title(), source.title());
        expectSameText(entry.copyright(), source.copyright());
        expectSameDate(entry.dateCreated(), source.dateCreated());
        expectSameDate(entry.dateUpdated(), source.dateUpdated());
        expectSameContent(entry.content(), source.content());
        expectSameContent(entry.summary(), source.summary());
        EXPECT_EQ(entry.summary() && entry.summary() == entry.content(),
                  source.summary() && source.summary() == source.content());
        expectSameLinks(entry.links(), source.links());
        expectSameCategories(entry.categories(), source.categories());
        EXPECT_EQ(entry.feed(), decoded);
        EXPECT_EQ(entry.state(), VellumEntry::State::unread);
        EXPECT_EQ(entry.stateKey(), source.stateKey());
    }
}

// Read states are the owner's, never encoded.
std::string dumpWithoutStates(const VellumFeed& feed, const QDateTime& parseMoment) {
    QJsonObject dump = feeddump::dumpFeed(feed.kind(), feed, parseMoment);
    QJsonArray entries = dump.value(QStringLiteral("entries")).toArray();
    for (auto entry : entries) {
        QJsonObject object = entry.toObject();
        object.remove(QStringLiteral("state"));
        entry = object;
    }
    dump.insert(QStringLiteral("entries"), entries);
    return feeddump::render(dump).toStdString();
}

// Encodes, decodes and checks the decoded feed against the original; returns the bytes.
QByteArray expectRoundTrip(const VellumFeed& original) {
    const auto bytes = vellumfeedcodec::encode(original);
    EXPECT_TRUE(bytes);
    if (!bytes)
        return {};
    const auto decoded = vellumfeedcodec::decode(*bytes);
    EXPECT_TRUE(decoded);
    if (!decoded)
        return {};
    const QDateTime parseMoment = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(dumpWithoutStates(*decoded, parseMoment), dumpWithoutStates(original, parseMoment));
    expectSameBeyondDump(decoded, original);
    EXPECT_EQ(vellumfeedcodec::encode(*decoded), bytes) << "the decoded feed encodes to other bytes";
    return *bytes;
}

// One of everything the parsers never make together: every kept form of a content, a
// summary shared with its content and one that is not, null and empty texts, dates in
// each form, links with no URL or an empty one, enough links for the indexed set,
// enclosures of every kind, categories whose label is empty or differs from the term.
VellumFeedPtr everythingFeed() {
    auto feed = std::make_shared<VellumFeed>(VellumFeedKind::atom);
    feed->setIdentifier(QStringLiteral("urn:feed"));
    feed->setTitle(QStringLiteral("Feed \u00e9\U0001F600"));
    feed->setSubtitle(QStringLiteral(""));
    feed->setCopyright(QString());
    feed->setVersion(QStringLiteral("1.0"));
    feed->setDatePublished(QDateTime());
    feed->setDateUpdated(
        QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0, 123), Qt::OffsetFromUTC, 5 * 3600 + 1800));
    const auto self = link(QStringLiteral("https://example.org/feed"), VellumLinkRelation::self);
    feed->links() = {self, self, link(std::nullopt, VellumLinkRelation::unknown, QStringLiteral("t"), -5)};
    feed->categories() = {category(QStringLiteral("term"), std::nullopt),
                          category(QStringLiteral("term"), QStringLiteral("Label")),
                          category(QStringLiteral("term"), QStringLiteral(""))};

    auto shared = std::make_shared<VellumEntry>();
    shared->setFeed(feed);
    shared->setTitle(QStringLiteral("Shared & <b>"));
    shared->setDateCreated(QDateTime(QDate(1969, 7, 20), QTime(20, 17), Qt::UTC));
    shared->setDateUpdated(QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::LocalTime));
    // An Atom entry's content becomes its summary too.
    shared->setContent(std::make_shared<VellumContent>(VellumContent::MIMEType::raw, packedContentText));
    shared->insertLink(link(QStringLiteral("https://example.org/a?b=c&d#e"), VellumLinkRelation::alternate));
    shared->insertCategory(category(QStringLiteral("c"), std::nullopt));

    auto separate = std::make_shared<VellumEntry>();
    separate->setIdentifier(QStringLiteral(""));
    separate->setDateCreated(QDateTime(QDate(), QTime(0, 0)));
    separate->setSummary(std::make_shared<VellumContent>(VellumContent::MIMEType::plain, QStringLiteral("")));
    // An unpaired surrogate and a leading byte order mark keep a content in UTF-16.
    separate->setContent(std::make_shared<VellumContent>(VellumContent::MIMEType::raw,
                                                         QStringLiteral("unpaired ") + QChar(0xD800)));
    separate->setCopyright(QStringLiteral("\uFEFFcopy"));
    for (int i = 0; i < 20; ++i) {
        separate->insertLink(link(QStringLiteral("https://example.org/%1").arg(i),
                                  VellumLinkRelation::related, QString(), i * 1000));
    }
    separate->insertLink(link(QStringLiteral(""), VellumLinkRelation::via));
    separate->insertLink(link(std::nullopt, VellumLinkRelation::enclosure, QStringLiteral("none")));
    for (const auto kind : {VellumEnclosure::Kind::other, VellumEnclosure::Kind::audio,
                            VellumEnclosure::Kind::video, VellumEnclosure::Kind::image}) {
        separate->insertEnclosure(
            std::make_shared<VellumEnclosure>(QUrl(QStringLiteral("https://example.org/b\u00fccher.mp3")),
                                              -1 - static_cast<qint64>(kind), kind));
    }

    auto bom = std::make_shared<VellumEntry>();
    // Made at run time, as a parse makes them: a literal kept as it is has no capacity.
    bom->setContent(std::make_shared<VellumContent>(VellumContent::MIMEType::plain,
                                                    QChar(0xFEFF) + QStringLiteral("text")));
    bom->setSummary(
        std::make_shared<VellumContent>(VellumContent::MIMEType::plain, QStringLiteral("\u00e9t\u00e9")));
    bom->insertLink(link(QStringLiteral("https://example.org/one"), VellumLinkRelation::self));
    bom->setState(VellumEntry::State::read);

    feed->setEntries({shared, separate, bom});
    feed->setData(QByteArray("the text"));
    return feed;
}

} // namespace codectest

TEST(VellumFeedCodec, GivesBackEveryGoldenFeed) {
    forEachGoldenFeed([](const QByteArray& input, const QString&) {
        const auto outcome = feeddump::parseText(decodeFeedBytes(input));
        ASSERT_FALSE(outcome.error) << outcome.error->toStdString();
        ASSERT_FALSE(outcome.feed->entries().empty());
        codectest::expectRoundTrip(*outcome.feed);
    });
}

TEST(VellumFeedCodec, GivesBackWhatNoParseMakesTogether) {
    const auto feed = codectest::everythingFeed();
    codectest::expectRoundTrip(*feed);
    const auto decoded = vellumfeedcodec::decode(vellumfeedcodec::encode(*feed).value_or(QByteArray()));
    ASSERT_TRUE(decoded);
    const auto& entries = decoded->entries();
    EXPECT_EQ(entries[0]->summary(), entries[0]->content()) << "one shared object, as the parse left it";
    EXPECT_NE(entries[1]->summary(), entries[1]->content());
    EXPECT_EQ(entries[2]->state(), VellumEntry::State::unread) << "read states are the owner's";
    const VellumCategory& category = *decoded->categories()[0];
    EXPECT_TRUE(category.label().isSharedWith(category.term())) << "a label that is its term takes no buffer";
    // The decoded feed is an Atom feed: restoring the content must not make it the summary.
    EXPECT_NE(entries[2]->summary(), entries[2]->content());
}

// The state key made from a URL's kept text must be exactly the one made from the URL,
// for every URL the compact form keeps as text.
TEST(VellumFeedCodec, StateKeysMatchTheEntrysOwnRecipe) {
    const char* const urls[] = {
        "https://example.org/a b?q=%41#frag",
        "http://b\u00fccher.example/\u00e4?\u00f6#\u00fc",
        "http://a/%zz/%2e%2e/",
        "http://[fe80::1%25eth0]:8080/",
        "mailto:someone@example.org",
        "http://user:p%40ss@host/",
        "file:///tmp/x y",
        "relative/path?x",
        "",
        "data:text/plain,hi there",
    };
    auto feed = std::make_shared<VellumFeed>(VellumFeedKind::rss);
    for (const char* url : urls) {
        auto entry = std::make_shared<VellumEntry>();
        entry->setTitle(QStringLiteral("T\u00e9 &"));
        entry->insertLink(codectest::link(QString::fromUtf8(url), VellumLinkRelation::related));
        feed->entries().push_back(entry);
        auto second = std::make_shared<VellumEntry>();
        second->insertLink(
            codectest::link(QStringLiteral("https://example.org/x"), VellumLinkRelation::self));
        second->insertLink(codectest::link(QString::fromUtf8(url), VellumLinkRelation::alternate));
        feed->entries().push_back(second);
    }
    const auto decoded = vellumfeedcodec::decode(vellumfeedcodec::encode(*feed).value_or(QByteArray()));
    ASSERT_TRUE(decoded);
    for (size_t i = 0; i < feed->entries().size(); ++i) {
        SCOPED_TRACE(urls[i / 2]);
        EXPECT_EQ(decoded->entries()[i]->takeStateKey(), feed->entries()[i]->stateKey());
    }
}

// A pool thread encodes a copy of a feed whose entries the main thread owns and changes
// meanwhile (read states, taken state keys). The thread sanitizer build reports encode
// reading what an owner writes, or writing what it only reads.
TEST(VellumFeedCodec, EncodesBesideAnOwnerChangingItsEntries) {
    const auto feed = codectest::everythingFeed();
    for (const auto& entry : feed->entries())
        entry->keepStateKey();
    const VellumFeed copy = *feed;
    std::optional<QByteArray> bytes;
    const std::unique_ptr<QThread> encoder(
        testsupport::startThread([&bytes, &copy] { bytes = vellumfeedcodec::encode(copy); }));
    QString keys;
    for (const auto& entry : feed->entries()) {
        entry->setState(VellumEntry::State::read);
        keys += entry->takeStateKey() + entry->title() + feed->title();
    }
    ASSERT_TRUE(testsupport::joinThread(*encoder));
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(vellumfeedcodec::decode(*bytes));
    EXPECT_FALSE(keys.isEmpty());
}

TEST(VellumFeedCodec, RefusesWhatItCouldNotGiveBack) {
    // A URL that does not read back from its text is held whole.
    const QUrl unreadable(QStringLiteral("http://[::1"));
    auto feed = std::make_shared<VellumFeed>(VellumFeedKind::rss);
    feed->links().push_back(makeVellumLink(unreadable, VellumLinkRelation::alternate));
    EXPECT_FALSE(vellumfeedcodec::encode(*feed)) << "a feed link";

    feed = std::make_shared<VellumFeed>(VellumFeedKind::rss);
    auto entry = std::make_shared<VellumEntry>();
    entry->insertEnclosure(std::make_shared<VellumEnclosure>(unreadable, 0, VellumEnclosure::Kind::audio));
    feed->entries().push_back(entry);
    EXPECT_FALSE(vellumfeedcodec::encode(*feed)) << "an enclosure";

    feed = std::make_shared<VellumFeed>(VellumFeedKind::rss);
    feed->setDateUpdated(QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone("Europe/Berlin")));
    EXPECT_FALSE(vellumfeedcodec::encode(*feed)) << "a date in a named zone";
}

namespace codectest {
// Where the feed's link count stands in an encoding of a feed whose identifier, title
// and subtitle are null: the magic, format version, Qt version and URL hash probe, the
// kind, three empty lengths.
constexpr qsizetype feedLinkCountOffset = 4 + 4 + 4 + 8 + 1 + 3;

QByteArray varint(quint64 value) {
    QByteArray bytes;
    for (; value >= 0x80; value >>= 7)
        bytes.append(static_cast<char>(value | 0x80));
    bytes.append(static_cast<char>(value));
    return bytes;
}

// The bytes with the one after the first UTF-16 occurrence of `marker` replaced.
QByteArray patchedAfter(QByteArray bytes, const QString& marker, char value) {
    const QByteArray needle(reinterpret_cast<const char*>(marker.constData()), marker.size() * 2);
    const qsizetype at = bytes.indexOf(needle);
    EXPECT_GE(at, 0) << marker.toStdString();
    if (at >= 0)
        bytes[at + needle.size()] = value;
    return bytes;
}
} // namespace codectest

TEST(VellumFeedCodec, RefusesDamagedBytes) {
    const QByteArray whole = vellumfeedcodec::encode(*codectest::everythingFeed()).value_or(QByteArray());
    ASSERT_FALSE(whole.isEmpty());
    ASSERT_TRUE(vellumfeedcodec::decode(whole));
    for (qsizetype size = 0; size < whole.size(); ++size)
        EXPECT_FALSE(vellumfeedcodec::decode(whole.first(size))) << "cut at " << size;
    EXPECT_FALSE(vellumfeedcodec::decode(whole + '\0')) << "a byte after the end";

    // Each byte of the header names the form, the Qt and its hashes.
    for (qsizetype at = 0; at < 20; ++at) {
        QByteArray flipped = whole;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
        EXPECT_FALSE(vellumfeedcodec::decode(flipped)) << "header byte " << at;
    }

    auto empty = std::make_shared<VellumFeed>(VellumFeedKind::rss);
    const QByteArray small = vellumfeedcodec::encode(*empty).value_or(QByteArray());
    ASSERT_TRUE(vellumfeedcodec::decode(small));
    ASSERT_EQ(small[codectest::feedLinkCountOffset], '\0');
    const QByteArray head = small.first(codectest::feedLinkCountOffset);
    const QByteArray tail = small.sliced(codectest::feedLinkCountOffset + 1);
    struct Row {
        const char* what;
        QByteArray bytes;
    } rows[] = {
        // Counts and lengths beyond the bytes left, up to the largest a varint holds:
        // each is refused before anything is reserved for it.
        {"a billion links", head + codectest::varint(1'000'000'000) + tail},
        {"the largest count", head + codectest::varint(~quint64(0)) + tail},
        {"a link count of 2^62", head + codectest::varint(quint64(1) << 62) + tail},
        {"a subtitle of 2^61 characters", small.first(codectest::feedLinkCountOffset - 1) +
                                              codectest::varint(quint64(1) << 61) +
                                              small.sliced(codectest::feedLinkCountOffset)},
        // A number has one spelling.
        {"a zero count written in two bytes", head + QByteArray("\x80\x00", 2) + tail},
        {"a varint of eleven bytes", head + QByteArray(10, '\xff') + '\x01' + tail},
        {"an unknown feed kind", small.first(20) + '\x07' + small.sliced(21)},
    };
    for (const Row& row : rows)
        EXPECT_FALSE(vellumfeedcodec::decode(row.bytes)) << row.what;

    // Values past the end of their enums, found after a text the feed holds.
    struct Patch {
        const char* what;
        QString marker;
        char value;
    } patches[] = {
        {"a link relation", QStringLiteral("none"), '\x06'},
        {"a date form", QStringLiteral("Shared & <b>"), '\x05'},
        {"a summary tag", QStringLiteral("unpaired ") + QChar(0xD800), '\x07'},
    };
    for (const Patch& patch : patches) {
        EXPECT_FALSE(vellumfeedcodec::decode(codectest::patchedAfter(whole, patch.marker, patch.value)))
            << patch.what;
    }

    // Links an entry has many of are found by their URLs' hashes: a forged one is refused.
    QByteArray forgedHash = whole;
    const QByteArray url("https://example.org/7");
    const qsizetype at = forgedHash.indexOf(url);
    ASSERT_GE(at, 0);
    forgedHash[at + url.size()] = static_cast<char>(forgedHash[at + url.size()] ^ 0x01);
    EXPECT_FALSE(vellumfeedcodec::decode(forgedHash)) << "a URL hash in an entry of 22 links";

    // A packed content naming more than its bytes could give.
    const QByteArray packed = packedtext::pack(codectest::packedContentText.toUtf8()).value_or(QByteArray());
    QByteArray oversized = whole;
    const qsizetype packedAt = oversized.indexOf(packed);
    ASSERT_GE(packedAt, 0);
    qToLittleEndian<quint32>(quint32(packed.size() * 256), oversized.data() + packedAt);
    EXPECT_FALSE(vellumfeedcodec::decode(oversized)) << "a packed content naming too large a size";
}
