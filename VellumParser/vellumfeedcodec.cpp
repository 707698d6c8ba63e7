/*
 * Turns a VellumFeed into bytes and back. The encoder writes a header of magic, format version, Qt
 * version and a URL hash probe, then the feed's fields, links, categories and entries, each list
 * after its count. The decoder reads the same fields in the same order, so the two must change
 * together. Encoding is refused when a URL has no encoded text or a date carries a time zone.
 * Decoding returns nullptr at a wrong header, a malformed value or leftover bytes. Only after all
 * bytes pass does it link the entries to the feed and keep their state keys.
 */
#include "VellumParser/vellumfeedcodec.h"

#include <QHash>
#include <QUrl>
#include <algorithm>
#include <array>

#include "VellumParser/binaryreader.h"
#include "VellumParser/binarywriter.h"
#include "VellumParser/packedtext.h"
#include "VellumParser/vellumfeedcodecaccess.h"

namespace vellumfeedcodec {

namespace {

using Access = VellumFeedCodecAccess;

// Checked byte by byte at the start of decoding.
constexpr std::array<char, 4> magic{'V', 'L', 'F', 'C'};
// Raise at any change of what is written.
constexpr quint32 formatVersion = 2;

// Links keep the hash this Qt gives their URL. Qt's version names the hash function; the
// hash of one fixed URL also catches a library of another build or seed.
quint64 urlHashProbe() {
    // A local static, computed once per process, so a writer and a reader in one process agree on
    // it.
    static const quint64 probe = qHash(QUrl(QStringLiteral("https://example.org/a?b#c")));
    return probe;
}

// The smallest encodings, so that a count is checked against the bytes left.
constexpr qsizetype minimumLinkBytes = 4;
// An enclosure is URL text, length and kind, at least one byte each. A link's four bytes are its
// presence flag, title, relation and length.
constexpr qsizetype minimumEnclosureBytes = 3;
// A term and the label flag.
constexpr qsizetype minimumCategoryBytes = 2;
constexpr qsizetype minimumEntryBytes = 10;

// From this many links on, a link set finds them by their URLs' hashes, so forged hashes
// that all collide would make each insertion search every link before it; the hashes of
// so many links are checked against their URLs, which few entries pay for.
constexpr std::size_t checkedHashLinkCount = 16;

// Stored as the first byte of each date. Only the offset form is followed by its offset before the
// milliseconds.
enum class DateForm : quint8 { null = 0, invalid = 1, utc = 2, offset = 3, local = 4 };
// How a content's text is stored; empty stands for content with neither UTF-8 nor UTF-16 text.
enum class ContentForm : quint8 { empty = 0, utf8 = 1, utf16 = 2, packedUtf8 = 3 };
// sameAsContent lets a summary that is the content's own pointer be written as one byte.
enum class ContentTag : quint8 { none = 0, own = 1, sameAsContent = 2 };

// Codes of their own: the enum's values are no stored form.
constexpr std::array feedKinds{VellumFeedKind::unknown, VellumFeedKind::rss,  VellumFeedKind::rdf,
                               VellumFeedKind::atom,    VellumFeedKind::html, VellumFeedKind::opml,
                               VellumFeedKind::json};

bool isSameText(const QString& one, const QString& other) {
    // QString's == treats null and empty as equal. This also compares nullness, so a null label
    // and an empty term are not the same.
    return one == other && one.isNull() == other.isNull();
}

quint8 feedKindCode(VellumFeedKind kind) {
    // The kind's index in feedKinds. A kind not listed gives 7, the array's size, which the
    // decoder rejects.
    return static_cast<quint8>(std::find(feedKinds.begin(), feedKinds.end(), kind) - feedKinds.begin());
}

class Encoder {
  public:
    // The prefix stays ahead of the magic, while decode expects bytes that begin at the magic.
    explicit Encoder(QByteArray prefix) : m_out(std::move(prefix)) {}
    void feed(const VellumFeed& feed) {
        for (const char c : magic)
            m_out.byte(static_cast<quint8>(c));
        m_out.fixed32(formatVersion);
        m_out.fixed32(QT_VERSION);
        m_out.fixed64(urlHashProbe());
        m_out.byte(feedKindCode(feed.kind()));
        m_out.string(feed.identifier());
        m_out.string(feed.title());
        m_out.string(feed.subtitle());
        // Each list is preceded by its count, which the decoder checks against the bytes left.
        m_out.varint(feed.links().size());
        for (const auto& link : feed.links())
            this->link(*link);
        m_out.string(feed.languageCode());
        m_out.string(feed.copyright());
        date(feed.datePublished());
        date(feed.dateUpdated());
        categories(feed.categories());
        m_out.string(feed.version());
        m_out.varint(feed.entries().size());
        for (const auto& entry : feed.entries())
            this->entry(*entry);
    }

    // Whether the feed holds a URL or a date that the bytes could not give back exactly.
    [[nodiscard]] bool isRefused() const { return m_isRefused; }
    [[nodiscard]] QByteArray take() { return m_out.take(); }

  private:
    void entry(const VellumEntry& entry) {
        m_out.string(entry.identifier());
        m_out.string(entry.title());
        date(entry.dateCreated());
        date(entry.dateUpdated());
        content(entry.content());
        // Only the same pointer is folded into the tag; equal contents held in two objects are
        // written twice.
        if (entry.summary() && entry.summary() == entry.content()) {
            m_out.byte(static_cast<quint8>(ContentTag::sameAsContent));
        } else {
            content(entry.summary());
        }
        m_out.string(entry.copyright());
        categories(entry.categories());
        m_out.varint(entry.links().size());
        for (const auto& link : entry.links())
            this->link(*link);
        m_out.varint(entry.enclosures().size());
        for (const auto& enclosure : entry.enclosures()) {
            // Written without a presence flag. A URL with no encoded text refuses the whole
            // encoding.
            urlText(Access::url(*enclosure));
            m_out.signedVarint(enclosure->length());
            m_out.byte(static_cast<quint8>(enclosure->kind()));
        }
    }

    void link(const VellumLink& link) {
        const auto& url = Access::url(link);
        m_out.boolean(url.has_value());
        if (url) {
            urlText(*url);
            // The hash stored in the link is written out, so the decoder need not recompute it for
            // small sets.
            m_out.fixed64(link.urlHash());
        }
        m_out.string(link.title());
        m_out.byte(static_cast<quint8>(link.relation()));
        m_out.signedVarint(link.length());
    }

    void urlText(const CompactUrl& url) {
        // No text means the URL cannot be written back exactly, so nothing is written and encode
        // gives nullopt.
        const QByteArray* text = Access::encodedText(url);
        if (!text) {
            m_isRefused = true;
            return;
        }
        m_out.bytes(*text);
    }

    void content(const VellumContentPtr& content) {
        if (!content) {
            m_out.byte(static_cast<quint8>(ContentTag::none));
            return;
        }
        m_out.byte(static_cast<quint8>(ContentTag::own));
        m_out.byte(static_cast<quint8>(content->mimeType()));
        // UTF-8 text is chosen over UTF-16. Packed UTF-8 keeps its packed bytes and differs only
        // in its form byte.
        if (const QByteArray& utf8 = Access::utf8(*content); !utf8.isEmpty()) {
            m_out.byte(static_cast<quint8>(Access::isPacked(*content) ? ContentForm::packedUtf8
                                                                      : ContentForm::utf8));
            m_out.bytes(utf8);
        } else if (const QString& utf16 = Access::utf16(*content); !utf16.isEmpty()) {
            m_out.byte(static_cast<quint8>(ContentForm::utf16));
            m_out.string(utf16);
        } else {
            m_out.byte(static_cast<quint8>(ContentForm::empty));
        }
    }

    void categories(const std::vector<VellumCategoryPtr>& categories) {
        m_out.varint(categories.size());
        for (const auto& category : categories) {
            m_out.string(category->term());
            const bool labelIsTerm = isSameText(category->label(), category->term());
            // One flag replaces the label's text when it equals the term, nullness included.
            m_out.boolean(labelIsTerm);
            if (!labelIsTerm)
                m_out.string(category->label());
        }
    }

    void date(const QDateTime& date) {
        if (date.isNull()) {
            m_out.byte(static_cast<quint8>(DateForm::null));
            return;
        }
        if (!date.isValid()) {
            m_out.byte(static_cast<quint8>(DateForm::invalid));
            return;
        }
        switch (date.timeSpec()) {
        case Qt::UTC:
            m_out.byte(static_cast<quint8>(DateForm::utc));
            break;
        case Qt::OffsetFromUTC:
            m_out.byte(static_cast<quint8>(DateForm::offset));
            // offsetFromUtc is in seconds, so +02:00 writes 7200.
            m_out.signedVarint(date.offsetFromUtc());
            break;
        case Qt::LocalTime:
            m_out.byte(static_cast<quint8>(DateForm::local));
            break;
        // No form stores a time zone. The encoding is refused, and no byte is written for this
        // date.
        case Qt::TimeZone:
            m_isRefused = true;
            return;
        }
        // The instant goes in as unsigned 64 bits and the decoder casts it back, so dates before
        // 1970 come back intact.
        m_out.fixed64(static_cast<quint64>(date.toMSecsSinceEpoch()));
    }

    BinaryWriter m_out;
    bool m_isRefused = false;
};

// Fails the reader at anything an encoding of this build could not hold, so that what it
// gives back encodes to the same bytes.
class Decoder {
  public:
    explicit Decoder(QByteArrayView bytes) : m_in(bytes) {}

    VellumFeedPtr feed() {
        if (!header())
            return nullptr;
        const quint8 kindCode = m_in.byte();
        if (kindCode >= feedKinds.size())
            return nullptr;
        auto feed = std::make_shared<VellumFeed>(feedKinds[kindCode]);
        feed->setIdentifier(m_in.string());
        feed->setTitle(m_in.string());
        feed->setSubtitle(m_in.string());
        const std::size_t linkCount = m_in.count(minimumLinkBytes);
        // Reserving relies on count having checked the number against the bytes left.
        feed->links().reserve(linkCount);
        // The loop stops at the first failure, and the partial feed is then dropped at the end
        // check.
        for (std::size_t i = 0; i < linkCount && m_in.ok(); ++i)
            feed->links().push_back(link());
        feed->setLanguageCode(m_in.string());
        feed->setCopyright(m_in.string());
        feed->setDatePublished(date());
        feed->setDateUpdated(date());
        feed->categories() = categories();
        feed->setVersion(m_in.string());
        const std::size_t entryCount = m_in.count(minimumEntryBytes);
        auto& entries = feed->entries();
        entries.reserve(entryCount);
        for (std::size_t i = 0; i < entryCount && m_in.ok(); ++i)
            entries.push_back(entry());
        // A failure anywhere, or unread trailing bytes, rejects the whole feed.
        if (!m_in.ok() || !m_in.atEnd())
            return nullptr;
        // Entries join the feed only now, because setFeed needs the shared pointer and a rejected
        // feed should never be linked.
        for (const auto& entry : entries) {
            entry->setFeed(feed);
            // Made on the decoding thread, before the feed is handed over.
            Access::keepStateKey(*entry);
        }
        return feed;
    }

  private:
    bool header() {
        for (const char c : magic) {
            if (m_in.byte() != static_cast<quint8>(c))
                return false;
        }
        // Evaluation stops at the first mismatch, so bytes from another Qt version or with another
        // hash probe are refused.
        return m_in.fixed32() == formatVersion && m_in.fixed32() == QT_VERSION &&
               m_in.fixed64() == urlHashProbe() && m_in.ok();
    }

    VellumEntryPtr entry() {
        auto entry = std::make_shared<VellumEntry>();
        entry->setIdentifier(m_in.string());
        entry->setTitle(m_in.string());
        entry->setDateCreated(date());
        entry->setDateUpdated(date());
        // The tag byte is read here and passed in, so content handles only none and own.
        VellumContentPtr content = this->content(static_cast<ContentTag>(m_in.byte()));
        const auto summaryTag = static_cast<ContentTag>(m_in.byte());
        VellumContentPtr summary;
        if (summaryTag == ContentTag::sameAsContent) {
            // The encoder never writes sameAsContent without content.
            if (!content)
                m_in.fail();
            summary = content;
        } else {
            summary = this->content(summaryTag);
        }
        // Bypasses setContent, whose Atom rule needs the feed, and the feed is not attached yet.
        Access::setContents(*entry, std::move(content), std::move(summary));
        entry->setCopyright(m_in.string());
        entry->setCategories(categories());
        const std::size_t linkCount = m_in.count(minimumLinkBytes);
        VellumLinkSet links;
        // With 16 or more links, each stored hash is checked against its URL. With 15, the stored
        // hashes are taken as read.
        for (std::size_t i = 0; i < linkCount && m_in.ok(); ++i) {
            // Links went in from a set: one the set refuses was never written.
            if (!links.insert(link(linkCount >= checkedHashLinkCount)))
                m_in.fail();
        }
        entry->setLinks(std::move(links));
        const std::size_t enclosureCount = m_in.count(minimumEnclosureBytes);
        std::vector<VellumEnclosurePtr> enclosures;
        enclosures.reserve(enclosureCount);
        for (std::size_t i = 0; i < enclosureCount && m_in.ok(); ++i) {
            CompactUrl url = urlText();
            const qint64 length = m_in.signedVarint();
            // A kind byte above 3 fails the read and ends the loop.
            const auto kind = VellumEnclosure::kindFromInt(m_in.byte());
            if (!kind) {
                m_in.fail();
                break;
            }
            enclosures.push_back(Access::makeEnclosure(std::move(url), length, *kind));
        }
        entry->setEnclosures(std::move(enclosures));
        return entry;
    }

    VellumLinkPtr link(bool checksHash = false) {
        auto link = std::make_shared<VellumLink>();
        if (m_in.boolean()) {
            CompactUrl url = urlText();
            // Only large link sets ask for the check; otherwise the stored hash is kept as read.
            const auto hash = static_cast<size_t>(m_in.fixed64());
            if (checksHash && hash != Access::urlHash(url))
                m_in.fail();
            Access::setUrl(*link, std::move(url), hash);
        }
        link->setTitle(m_in.string());
        const auto relation = linkRelationFromInt(m_in.byte());
        if (!relation)
            m_in.fail();
        // An unknown relation still fills the link with unknown, but the read has already failed.
        link->setRelation(relation.value_or(VellumLinkRelation::unknown));
        link->setLength(m_in.signedVarint());
        return link;
    }

    // The fully encoded text of a URL: printable ASCII, nothing a parse would change.
    CompactUrl urlText() {
        const QByteArrayView text = m_in.view();
        // Space, control bytes, DEL and every byte of 0x80 or above fail the read, whether char is
        // signed or not.
        if (!std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < '\x7f'; }))
            m_in.fail();
        return Access::compactUrl(text);
    }

    VellumContentPtr content(ContentTag tag) {
        if (tag == ContentTag::none)
            return nullptr;
        // The MIME and form bytes are read even under a bad tag, and the read fails just after.
        const auto type = VellumContent::mimeTypeFromInt(m_in.byte());
        const auto form = static_cast<ContentForm>(m_in.byte());
        if (tag != ContentTag::own || !type) {
            m_in.fail();
            return nullptr;
        }
        switch (form) {
        case ContentForm::empty:
            // Only the empty form gives content with no text. An empty UTF-8 or UTF-16 body under
            // its own form fails, because the encoder never writes one.
            return Access::makeContent(*type, {}, false, {});
        case ContentForm::utf8:
            if (QByteArray utf8 = m_in.bytes(); !utf8.isEmpty())
                return Access::makeContent(*type, std::move(utf8), false, {});
            break;
        // Packed bytes that fail isWellFormed fail the read.
        case ContentForm::packedUtf8:
            // Kept packed as read: unpacked only when the article is shown.
            if (QByteArray packed = m_in.bytes(); packedtext::isWellFormed(packed))
                return Access::makeContent(*type, std::move(packed), true, {});
            break;
        case ContentForm::utf16:
            if (QString utf16 = m_in.string(); !utf16.isEmpty())
                return Access::makeContent(*type, {}, false, std::move(utf16));
            break;
        }
        // An unknown form byte also falls through to here.
        m_in.fail();
        return nullptr;
    }

    std::vector<VellumCategoryPtr> categories() {
        const std::size_t count = m_in.count(minimumCategoryBytes);
        std::vector<VellumCategoryPtr> categories;
        categories.reserve(count);
        for (std::size_t i = 0; i < count && m_in.ok(); ++i) {
            auto category = std::make_shared<VellumCategory>();
            category->setTerm(m_in.string());
            // Most labels are their term: they share its text, as after a parse.
            if (m_in.boolean()) {
                // The label shares the term's text, so their nullness matches too.
                category->setLabel(category->term());
            } else {
                QString label = m_in.string();
                // A label equal to its term would have been written as the flag, so reading it in
                // full means these bytes did not come from this encoder.
                if (isSameText(label, category->term()))
                    m_in.fail();
                // After the term, which fills an empty label.
                category->setLabel(label);
            }
            categories.push_back(std::move(category));
        }
        return categories;
    }

    QDateTime date() {
        const auto form = static_cast<DateForm>(m_in.byte());
        if (form == DateForm::null)
            return QDateTime();
        // A null date with a valid time is invalid but not null, the same pair the encoder wrote
        // as invalid.
        if (form == DateForm::invalid)
            return QDateTime(QDate(), QTime(0, 0));
        // The offset comes before the milliseconds, as written.
        const qint64 offset = form == DateForm::offset ? m_in.signedVarint() : 0;
        const auto milliseconds = static_cast<qint64>(m_in.fixed64());
        QDateTime date;
        switch (form) {
        case DateForm::utc:
            date = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
            break;
        // An offset outside int leaves a null date, which the check below rejects.
        case DateForm::offset:
            // Qt makes an offset of zero UTC, which is written as such.
            if (offset != 0 && offset == static_cast<int>(offset))
                date =
                    QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::OffsetFromUTC, static_cast<int>(offset));
            break;
        case DateForm::local:
            date = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime);
            break;
        // Any other form byte leaves the date null, and the check below fails it.
        default:
            break;
        }
        // A date that gives back its instant, and its offset as written.
        if (!date.isValid() || date.toMSecsSinceEpoch() != milliseconds ||
            (form == DateForm::offset && date.offsetFromUtc() != offset))
            m_in.fail();
        return date;
    }

    BinaryReader m_in;
};

} // namespace

// Bytes are written even when the encoding is refused, but nothing from a refused encoding is
// returned.
std::optional<QByteArray> encode(const VellumFeed& feed, QByteArray prefix) {
    Encoder encoder(std::move(prefix));
    encoder.feed(feed);
    if (encoder.isRefused())
        return std::nullopt;
    return encoder.take();
}

// Returns nullptr for any bytes that fail a check.
VellumFeedPtr decode(QByteArrayView bytes) {
    return Decoder(bytes).feed();
}

} // namespace vellumfeedcodec
