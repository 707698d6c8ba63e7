/*
 * Builds a feed from RSS and RDF documents as a reader's start and end callbacks arrive. Two flags
 * track whether the reader is inside the channel and inside an item. A depth counter swallows the
 * whole subtree of a channel-level image or textinput. An entry is created when an item starts and
 * appended to the feed when it ends. Start callbacks turn on text collection for the child
 * elements the reader uses. End callbacks hand the collected text to `endChannelElement` or
 * `endItemElement`, depending on where the element closes. `resetReading` returns all this state
 * to the start.
 */
#include "VellumParser/vellumrssfeedparser.h"

#include "VellumParser/decimalinteger.h"
#include "VellumParser/feeddate.h"
#include "VellumParser/feedtitle.h"
#include "VellumParser/htmlentities.h"
#include "VellumParser/sanitizedurl.h"

namespace {
using Element = VellumRSSFeedParser::Element;

// A linear scan over 17 names compared byte for byte with these lowercase names; any other name
// gives `other`.
Element elementFromName(std::string_view name) {
    struct Known {
        std::string_view name;
        Element element;
    };
    static constexpr Known known[] = {
        {"channel", Element::channel},
        {"item", Element::item},
        {"title", Element::title},
        {"link", Element::link},
        {"source", Element::source},
        {"description", Element::description},
        {"language", Element::language},
        {"pubdate", Element::pubdate},
        {"lastbuilddate", Element::lastbuilddate},
        {"category", Element::category},
        {"guid", Element::guid},
        {"author", Element::author},
        {"enclosure", Element::enclosure},
        {"content:encoded", Element::contentEncoded},
        {"dc:date", Element::dcDate},
        {"image", Element::image},
        {"textinput", Element::textInput},
    };
    for (const auto& entry : known) {
        if (entry.name == name)
            return entry.element;
    }
    return Element::other;
}

bool isChannelTag(Element element) {
    switch (element) {
    case Element::title:
    case Element::link:
    case Element::source:
    case Element::description:
    case Element::language:
    case Element::pubdate:
    case Element::lastbuilddate:
    case Element::category:
        return true;
    default:
        return false;
    }
}

bool isItemTag(Element element) {
    switch (element) {
    case Element::title:
    case Element::link:
    case Element::description:
    case Element::guid:
    case Element::pubdate:
    case Element::category:
    case Element::author:
    case Element::contentEncoded:
    case Element::dcDate:
        return true;
    default:
        return false;
    }
}

// Empty text counts as blank.
bool isBlank(const QString& text) {
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

VellumCategoryPtr makeCategory(const QString& term) {
    auto category = std::make_shared<VellumCategory>();
    category->setTerm(term);
    return category;
}
} // namespace

void VellumRSSFeedParser::didStartElement(std::string_view name, const Attributes& attributes) {
    const Element element = elementFromName(name);
    // Inside an ignored subtree only the depth is counted, on every start and end, known elements
    // or not.
    if (m_ignoredDepth > 0) {
        ++m_ignoredDepth;
        return;
    }
    // A channel's image and textinput are skipped with all their children, so their title or link
    // never overwrite the channel's.
    if (m_channelTag && !m_itemTag && (element == Element::image || element == Element::textInput)) {
        m_ignoredDepth = 1;
        return;
    }
    m_currentElement = element;
    if (element == Element::channel)
        m_channelTag = true;
    if (element == Element::item) {
        // A new item starts fresh: the flags that order content, summary and dates apply to one
        // item only.
        m_itemTag = true;
        m_itemHasEncodedContent = false;
        m_itemHasPubDate = false;
        m_currentEntry = std::make_shared<VellumEntry>();
        m_currentEntry->setFeed(feed());
    }
    if (m_channelTag && isChannelTag(element))
        startCollecting();
    if (!m_itemTag)
        return;
    if (isItemTag(element))
        startCollecting();
    // A link with an href inside an item still counts here, before the enclosure test.
    if (element == Element::link && attributes.has("href")) {
        // Goes to the feed, not the item, even when the href gives no URL.
        feed()->links().push_back(
            makeVellumLink(sanitizedURL(attributes.value("href")), VellumLinkRelation::self));
    }
    // An enclosure needs url, length and type. An unusable url adds nothing, and a length that is
    // not a strict decimal becomes 0.
    if (element == Element::enclosure && m_currentEntry && attributes.has("url") &&
        attributes.has("length") && attributes.has("type")) {
        auto url = urlFromText(attributes.value("url"));
        if (!url)
            return;
        const qint64 length = strictDecimalInteger(attributes.value("length")).value_or(0);
        const auto kind = VellumEnclosure::kindFromMimeType(attributes.value("type"));
        m_currentEntry->insertEnclosure(std::make_shared<VellumEnclosure>(std::move(*url), length, kind));
    }
}

void VellumRSSFeedParser::didEndElement(std::string_view name, QString& text) {
    const Element element = elementFromName(name);
    if (m_ignoredDepth > 0) {
        --m_ignoredDepth;
        return;
    }
    // The flags are updated before the dispatch below, so a closing item is appended first, and
    // its own end tag then reaches `endChannelElement` when the channel is still open.
    if (element == Element::channel)
        m_channelTag = false;
    if (element == Element::item) {
        m_itemTag = false;
        if (m_currentEntry)
            feed()->entries().push_back(std::move(m_currentEntry));
        m_currentEntry.reset();
    }
    // An element that closes directly in the channel goes to the feed, and one that closes inside
    // an item goes to the current entry.
    if (m_channelTag && !m_itemTag)
        endChannelElement(element, text);
    if (m_itemTag && m_currentEntry)
        endItemElement(element, text);
    // It is reset on every end, so the element that closes next sees `other` unless another
    // element started in between.
    m_currentElement = Element::other;
}

void VellumRSSFeedParser::endChannelElement(Element element, const QString& text) {
    VellumFeed& target = *feed();
    switch (element) {
    case Element::title:
        target.setTitle(collapsedTitle(decodeHTMLCharacterReferences(text)));
        break;
    case Element::link:
        if (auto url = sanitizedURL(text))
            target.links().push_back(makeVellumLink(url, VellumLinkRelation::alternate));
        break;
    case Element::source:
        // The source text is used only when no child element started inside the source, since any
        // child's end resets `m_currentElement`.
        if (m_currentElement != Element::source)
            break;
        if (auto url = sanitizedURL(text))
            target.links().push_back(makeVellumLink(url, VellumLinkRelation::self));
        break;
    case Element::description:
        target.setSubtitle(decodeHTMLCharacterReferences(text));
        break;
    case Element::language:
        target.setLanguageCode(text);
        break;
    case Element::pubdate:
        if (auto date = dateFromFeedString(text))
            target.setDatePublished(*date);
        break;
    case Element::lastbuilddate:
        if (auto date = dateFromFeedString(text))
            target.setDateUpdated(*date);
        break;
    case Element::category:
        target.categories().push_back(makeCategory(text));
        break;
    default:
        break;
    }
}

void VellumRSSFeedParser::endItemElement(Element element, QString& text) {
    VellumEntry& entry = *m_currentEntry;
    switch (element) {
    case Element::title:
        entry.setTitle(collapsedTitle(decodeHTMLCharacterReferences(text)));
        break;
    case Element::link:
        if (auto url = sanitizedURL(text))
            entry.insertLink(makeVellumLink(url, VellumLinkRelation::alternate));
        break;
    case Element::description: {
        // The collected text is moved into the content, and the caller's `text` is left in a
        // moved-from state.
        auto description = std::make_shared<VellumContent>(VellumContent::MIMEType::raw, std::move(text));
        // Beside the full content the description is the short text.
        if (m_itemHasEncodedContent)
            entry.setSummary(std::move(description));
        else
            entry.setContent(std::move(description));
        break;
    }
    case Element::contentEncoded:
        // Blank encoded content is ignored and keeps whatever description was set.
        if (isBlank(text))
            break;
        // The first content:encoded moves an earlier description into the summary. When
        // content:encoded comes first, the flag sends a later description straight to the summary,
        // so both orders give the same result.
        if (entry.content() && !m_itemHasEncodedContent)
            entry.setSummary(entry.content());
        entry.setContent(std::make_shared<VellumContent>(VellumContent::MIMEType::raw, std::move(text)));
        m_itemHasEncodedContent = true;
        break;
    case Element::guid:
        entry.setIdentifier(text);
        break;
    case Element::pubdate:
        if (auto date = dateFromFeedString(text)) {
            entry.setDateCreated(*date);
            entry.setDateUpdated(*date);
            // The flag makes a later dc:date ignored. A dc:date seen before the pubDate is still
            // overwritten by it, because pubDate sets its dates unconditionally.
            m_itemHasPubDate = true;
        }
        break;
    // dc:date is used only when no pubDate was parsed in this item.
    case Element::dcDate:
        if (m_itemHasPubDate)
            break;
        if (auto date = dateFromFeedString(text)) {
            entry.setDateCreated(*date);
            entry.setDateUpdated(*date);
        }
        break;
    case Element::lastbuilddate:
        if (auto date = dateFromFeedString(text))
            entry.setDateUpdated(*date);
        break;
    case Element::category:
        entry.insertCategory(makeCategory(text));
        break;
    case Element::author:
        entry.setCopyright(text);
        break;
    default:
        break;
    }
}

void VellumRSSFeedParser::resetReading() {
    // Clears every bit of reading state, so a new read starts outside any channel, item or ignored
    // subtree, with no entry pending.
    m_currentElement = Element::other;
    m_channelTag = false;
    m_itemTag = false;
    m_ignoredDepth = 0;
    m_itemHasEncodedContent = false;
    m_itemHasPubDate = false;
    m_currentEntry.reset();
}

bool VellumRSSFeedParser::readsRootOf(VellumFeedKind kind) const {
    // Both RSS and RDF roots are read by this parser.
    return kind == VellumFeedKind::rss || kind == VellumFeedKind::rdf;
}
