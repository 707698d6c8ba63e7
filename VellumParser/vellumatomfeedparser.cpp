/*
 * Turns the start and end events of an Atom document into a feed and its entries. didStartElement
 * classifies each element, builds categories, links and enclosures from its attributes at once,
 * and starts text collection for elements whose text is read at their end. didEndElement then
 * stores that text on the feed, or on the entry being built while one is open. Shared state
 * records whether an entry is open, the depth inside an entry's source, the pending summary or
 * content, and whether the collected text is final xhtml text. resetReading clears all of it.
 */
#include "VellumParser/vellumatomfeedparser.h"

#include "VellumParser/decimalinteger.h"
#include "VellumParser/feeddate.h"
#include "VellumParser/feedtitle.h"
#include "VellumParser/htmlentities.h"
#include "VellumParser/sanitizedurl.h"

namespace {
using Element = VellumAtomFeedParser::Element;

// Names match exactly and case matters; anything else, such as "author", becomes other, which
// every handler below ignores.
Element elementFromName(std::string_view name) {
    struct Known {
        std::string_view name;
        Element element;
    };
    static constexpr Known known[] = {
        {"entry", Element::entry},       {"title", Element::title},       {"id", Element::id},
        {"updated", Element::updated},   {"subtitle", Element::subtitle}, {"published", Element::published},
        {"rights", Element::rights},     {"summary", Element::summary},   {"content", Element::content},
        {"category", Element::category}, {"link", Element::link},         {"source", Element::source},
    };
    for (const auto& entry : known) {
        if (entry.name == name)
            return entry.element;
    }
    return Element::other;
}

// Feed-level elements whose text is kept; published and rights outside an entry are not read.
bool isRootTag(Element element) {
    return element == Element::title || element == Element::id || element == Element::updated ||
           element == Element::subtitle;
}

// Entry-level elements with plain text handling; an entry's subtitle is not read, and summary and
// content are started separately.
bool isEntryTag(Element element) {
    return element == Element::title || element == Element::id || element == Element::updated ||
           element == Element::published || element == Element::rights;
}

// A null raw value counts as not xhtml.
template <typename Attributes> bool isXhtml(const Attributes& attributes) {
    const char* type = attributes.raw("type");
    return type && std::string_view(type) == "xhtml";
}

// Term is set before label, so term="tech" with no label gives label "tech", while a label
// attribute replaces it.
template <typename Attributes> VellumCategoryPtr categoryFrom(const Attributes& attributes) {
    auto category = std::make_shared<VellumCategory>();
    if (attributes.has("term"))
        category->setTerm(attributes.value("term"));
    if (attributes.has("label"))
        category->setLabel(attributes.value("label"));
    return category;
}
} // namespace

void VellumAtomFeedParser::didStartElement(std::string_view name, const Attributes& attributes) {
    const Element element = elementFromName(name);
    // Every start inside an entry's source deepens the count, known element or not, so the
    // matching ends in didEndElement unwind it exactly and nothing of the source reaches the
    // entry.
    if (m_sourceDepth > 0) {
        ++m_sourceDepth;
        return;
    }
    // Only inside an entry is a source skipped together with its children.
    if (m_entryTag && element == Element::source) {
        m_sourceDepth = 1;
        return;
    }
    if (!m_entryTag) {
        if (isRootTag(element))
            startCollectingText(element, attributes);
        if (element == Element::category)
            feed()->categories().push_back(categoryFrom(attributes));
        // Feed links need both href and rel; the href is resolved with no base, so a relative one
        // stays relative.
        if (element == Element::link && attributes.has("href") && attributes.has("rel")) {
            if (auto url = sanitizedURL(attributes.value("href"))) {
                auto link = std::make_shared<VellumLink>();
                link->setTitle(attributes.value("title"));
                link->setUrl(url);
                link->setRelation(linkRelationFromRel(attributes.value("rel")));
                feed()->links().push_back(std::move(link));
            }
        }
    }
    // The new entry points back to the feed but joins the feed's entries only at its end.
    if (element == Element::entry) {
        m_entryTag = true;
        m_currentEntry = std::make_shared<VellumEntry>();
        m_currentEntry->setFeed(feed());
    }
    if (!m_entryTag)
        return;
    if (isEntryTag(element))
        startCollectingText(element, attributes);
    if (element == Element::summary || element == Element::content) {
        // Only the exact types "html" and "xhtml" are markup; text and anything else are plain.
        const char* type = attributes.raw("type");
        const bool isHtml = type && (std::string_view(type) == "html" || std::string_view(type) == "xhtml");
        // The content starts empty; the collected text is set into it at the element's end.
        m_currentContent = std::make_shared<VellumContent>(
            isHtml ? VellumContent::MIMEType::raw : VellumContent::MIMEType::plain, QString());
        startCollectingText(element, attributes);
    }
    if (element == Element::category && m_currentEntry)
        m_currentEntry->insertCategory(categoryFrom(attributes));
    // Entry links need only href.
    if (element == Element::link && m_currentEntry && attributes.has("href"))
        startEntryLink(attributes);
}

void VellumAtomFeedParser::startCollectingText(Element element, const Attributes& attributes) {
    // The text constructs of type xhtml carry markup, which the plain collection
    // would cut at the first inner element. Contents keep it; titles, subtitles and
    // rights are shown as text, so they keep only the text.
    const bool isMarkup = element == Element::summary || element == Element::content;
    const bool isTextConstruct =
        isMarkup || element == Element::title || element == Element::subtitle || element == Element::rights;
    // Cleared first so a plain construct never inherits the flag of an earlier one.
    m_isXhtmlText = false;
    if (isTextConstruct && isXhtml(attributes)) {
        // Only titles, subtitles and rights mark their text final; summary and content leave the
        // flag false.
        m_isXhtmlText = !isMarkup;
        startCollectingXhtml(!isMarkup);
    } else {
        startCollecting();
    }
}

void VellumAtomFeedParser::startEntryLink(const Attributes& attributes) {
    // rel is lowercased before both the enclosure test and linkRelationFromRel, whereas feed-level
    // links pass rel as written.
    const QString rel = attributes.value("rel").toLower();
    auto url = sanitizedURL(attributes.value("href"));
    // An href that gives no URL adds nothing, not even an enclosure.
    if (!url)
        return;
    if (rel == u"enclosure") {
        const qint64 length = leadingDecimalInteger(attributes.value("length"));
        const auto kind = VellumEnclosure::kindFromMimeType(attributes.value("type"));
        m_currentEntry->insertEnclosure(std::make_shared<VellumEnclosure>(std::move(*url), length, kind));
        return;
    }
    auto link = std::make_shared<VellumLink>();
    link->setTitle(attributes.value("title"));
    link->setUrl(url);
    link->setRelation(linkRelationFromRel(rel));
    // Length is set only when the attribute exists; a present value that does not parse strictly
    // gives 0.
    if (attributes.has("length"))
        link->setLength(strictDecimalInteger(attributes.value("length")).value_or(0));
    m_currentEntry->insertLink(std::move(link));
}

void VellumAtomFeedParser::didEndElement(std::string_view name, QString& text) {
    const Element element = elementFromName(name);
    // The source's own end brings the depth back to zero and is skipped as well.
    if (m_sourceDepth > 0) {
        --m_sourceDepth;
        return;
    }
    // The entry closes before dispatch, so m_entryTag is already false and the entry element
    // reaches endFeedElement, which ignores it.
    if (element == Element::entry) {
        m_entryTag = false;
        if (m_currentEntry)
            feed()->entries().push_back(std::move(m_currentEntry));
        m_currentEntry.reset();
    }
    if (!m_entryTag)
        endFeedElement(element, text);
    else if (m_currentEntry)
        endEntryElement(element, text);
    // Cleared at every end so the flag set for one construct never reaches a later one.
    m_isXhtmlText = false;
}

QString VellumAtomFeedParser::textOfConstruct(const QString& text) const {
    return m_isXhtmlText ? text : decodeHTMLCharacterReferences(text);
}

void VellumAtomFeedParser::endFeedElement(Element element, const QString& text) {
    VellumFeed& target = *feed();
    switch (element) {
    case Element::title:
        target.setTitle(collapsedTitle(textOfConstruct(text)));
        break;
    case Element::id:
        // Identifiers are kept as collected, without reference decoding.
        target.setIdentifier(text);
        break;
    case Element::updated:
        // A date that does not parse leaves the earlier value in place.
        if (auto date = dateFromFeedString(text))
            target.setDateUpdated(*date);
        break;
    case Element::subtitle:
        target.setSubtitle(textOfConstruct(text));
        break;
    default:
        break;
    }
}

void VellumAtomFeedParser::endEntryElement(Element element, const QString& text) {
    VellumEntry& entry = *m_currentEntry;
    switch (element) {
    case Element::title:
        entry.setTitle(collapsedTitle(textOfConstruct(text)));
        break;
    case Element::id:
        entry.setIdentifier(text);
        break;
    case Element::updated:
        if (auto date = dateFromFeedString(text))
            entry.setDateUpdated(*date);
        break;
    case Element::content:
        if (m_currentContent) {
            m_currentContent->setContent(text);
            // Summary and content share m_currentContent, made at their start; without it nothing
            // is stored.
            entry.setContent(std::move(m_currentContent));
            m_currentContent.reset();
        }
        break;
    case Element::summary:
        if (m_currentContent) {
            m_currentContent->setContent(text);
            entry.setSummary(std::move(m_currentContent));
            m_currentContent.reset();
        }
        break;
    case Element::published:
        // published sets both dates, so document order decides dateUpdated: with updated before
        // published the published date wins, with updated after it, updated's date wins.
        if (auto date = dateFromFeedString(text)) {
            entry.setDateCreated(*date);
            entry.setDateUpdated(*date);
        }
        break;
    case Element::rights:
        entry.setCopyright(textOfConstruct(text));
        break;
    default:
        break;
    }
}

// Drops any half-read entry or content and leaves the parser outside any entry or source.
void VellumAtomFeedParser::resetReading() {
    m_entryTag = false;
    m_sourceDepth = 0;
    m_isXhtmlText = false;
    m_currentEntry.reset();
    m_currentContent.reset();
}

// Only Atom roots are read by this parser.
bool VellumAtomFeedParser::readsRootOf(VellumFeedKind kind) const {
    return kind == VellumFeedKind::atom;
}
