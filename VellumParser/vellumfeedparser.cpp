/*
 * Shared steps of the feed readers. The constructors turn the text into UTF-8 without zero bytes
 * and note whether it is over the size limit. prepare refuses what no reader can take and moves
 * the feed's earlier entries into a cache keyed by entry key. mergeCachedEntries later carries
 * read state from that cache onto the new entries. complete hands one result to the stored
 * completion. prepare must run before mergeCachedEntries, since only prepare fills the cache.
 */
#include "VellumParser/vellumfeedparser.h"

#include "VellumParser/feedtextdecoding.h"

// The delegated constructor only sees the empty array given for an oversized text, so it leaves
// m_isTooLarge false; the flag is set again here from the character count.
VellumFeedParser::VellumFeedParser(VellumFeedPtr feed, const QString& parseString,
                                   QStringConverter::Encoding usedStringEncoding)
    // A character is at least one byte: a text this long is refused without a copy.
    : VellumFeedParser(std::move(feed),
                       parseString.size() > maximumDocumentBytes ? QByteArray() : compactUtf8(parseString),
                       usedStringEncoding) {
    m_isTooLarge = parseString.size() > maximumDocumentBytes;
}

VellumFeedParser::VellumFeedParser(VellumFeedPtr feed, QByteArray parseString,
                                   QStringConverter::Encoding usedStringEncoding)
    : m_feed(std::move(feed)), m_parseString(std::move(parseString)),
      m_usedStringEncoding(usedStringEncoding), m_isTooLarge(m_parseString.size() > maximumDocumentBytes) {
    // An oversized text is never read, so its bytes are not scanned for zeros.
    if (m_isTooLarge)
        return;
    // XML forbids U+0000 and stored files cannot hold it; in UTF-8 it is only ever
    // the zero byte.
    if (m_parseString.contains('\0'))
        m_parseString.replace(QByteArrayView("\0", 1), QByteArrayView());
}

VellumFeedParser::~VellumFeedParser() = default;

// The feed is not touched: no entries are cached or cleared.
void VellumFeedParser::parse(Completion completion) {
    m_completionHandler = std::move(completion);
    fail(m_parseString.isEmpty() ? VellumFeedParserError::Kind::emptyString
                                 : VellumFeedParserError::Kind::invalidFeed);
}

// Size is checked first because an oversized QString text arrives as an empty array, which would
// otherwise be reported as emptyString.
bool VellumFeedParser::prepare(Completion completion) {
    m_completionHandler = std::move(completion);
    if (m_isTooLarge) {
        fail(VellumFeedParserError::Kind::parseError,
             QStringLiteral("document larger than %1 bytes").arg(maximumDocumentBytes));
        return true;
    }
    if (m_parseString.isEmpty()) {
        fail(VellumFeedParserError::Kind::emptyString);
        return true;
    }
    // Kinds without a reader fail before the entries are cached, so the feed keeps its earlier
    // entries.
    switch (m_feed->kind()) {
    case VellumFeedKind::rss:
    case VellumFeedKind::rdf:
    case VellumFeedKind::atom:
        // Always UTF-8, whatever encoding the text came in: the XML reader is told so,
        // and no character is lost to a narrower encoding.
        break;
    case VellumFeedKind::unknown:
    case VellumFeedKind::html:
    case VellumFeedKind::opml:
        fail(VellumFeedParserError::Kind::invalidFeed);
        return true;
    case VellumFeedKind::json:
        break;
    }
    // Entries are cached before the lists are cleared, and cacheEntries empties the entry list. A
    // reader therefore fills an empty feed.
    cacheEntries();
    clearFeedLevelLists();
    return false;
}

bool VellumFeedParser::hasXmlKind() const {
    const VellumFeedKind kind = m_feed->kind();
    return kind == VellumFeedKind::rss || kind == VellumFeedKind::rdf || kind == VellumFeedKind::atom;
}

void VellumFeedParser::clearFeedLevelLists() {
    m_feed->links().clear();
    m_feed->categories().clear();
}

void VellumFeedParser::cacheEntries() {
    auto& entries = m_feed->entries();
    // An empty feed leaves the cache as it was.
    if (entries.empty())
        return;
    m_cachedEntries.clear();
    m_cachedEntries.reserve(static_cast<qsizetype>(entries.size()));
    for (auto& entry : entries)
        m_cachedEntries.insert(entry->key(), entry);
    entries.clear();
}

VellumEntryPtr VellumFeedParser::entryForMerge(const VellumEntry& entry) {
    // Contents, summaries and other fields stay at their defaults, so a cached copy carries only
    // what the merge compares.
    auto earlier = std::make_shared<VellumEntry>();
    earlier->setIdentifier(entry.identifier());
    earlier->setLinks(entry.links());
    earlier->setTitle(entry.title());
    earlier->setDateCreated(entry.dateCreated());
    earlier->setDateUpdated(entry.dateUpdated());
    earlier->setState(entry.state());
    return earlier;
}

void VellumFeedParser::mergeCachedEntries() {
    for (const auto& entry : m_feed->entries()) {
        const auto cached = m_cachedEntries.constFind(entry->key());
        // An entry with no earlier copy under its key is new, so it starts unread.
        if (cached == m_cachedEntries.cend()) {
            entry->setState(VellumEntry::State::unread);
            continue;
        }
        const VellumEntry& earlier = **cached;
        // Only a strictly newer copy with the same title keeps the earlier state.
        const bool keepsState =
            earlier.dateUpdated() < entry->dateUpdated() && earlier.title() == entry->title();
        // For example, if the earlier copy was updated at 10:00 and the new one at 11:00 with the
        // same title, the earlier state is kept. An equal date or a changed title gives unread.
        entry->setState(keepsState ? earlier.state() : VellumEntry::State::unread);
    }
    // The earlier entries are released, so a second merge finds nothing and marks every entry
    // unread.
    m_cachedEntries.clear();
}

void VellumFeedParser::complete(const Result& result) {
    if (!m_completionHandler)
        return;
    // The call runs from a local copy with the member already null, so a completion that calls
    // complete again does nothing. Nothing of the object is touched after the call.
    const Completion completion = std::move(m_completionHandler);
    m_completionHandler = nullptr;
    completion(result);
}

std::optional<QUrl> VellumFeedParser::urlFromText(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    // StrictMode rejects text that tolerant parsing would repair. A relative text such as
    // "feed.xml" is still valid and comes back relative.
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}
