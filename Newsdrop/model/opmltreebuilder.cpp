#include "model/opmltreebuilder.h"

#include <QStringDecoder>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <limits>
#include <utility>

#include "VellumParser/safexmlloader.h"
#include "VellumParser/xmlerrorhandler.h"

namespace {

// libxml2 hands over UTF-8. QString::fromUtf8 would drop a U+FEFF that begins a
// name as if it were a byte order mark.
QString fromXml(QByteArrayView utf8) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(utf8);
}

QString fromXml(const xmlChar* text) {
    return text ? fromXml(QByteArrayView(reinterpret_cast<const char*>(text))) : QString();
}

QString qualifiedName(const xmlChar* prefix, const xmlChar* localName) {
    if (!prefix)
        return fromXml(localName);
    return fromXml(prefix) + QLatin1Char(':') + fromXml(localName);
}

// Without entity substitution libxml2 hands an ampersand in an attribute value
// (written "&amp;" or as a character reference) to the SAX callback as "&#38;",
// expecting the tree builder to decode it. Every ampersand of the value arrives
// that way, so the replacement is unambiguous.
QString attributeValue(const xmlChar* begin, const xmlChar* end) {
    QString value = fromXml(QByteArrayView(reinterpret_cast<const char*>(begin), end - begin));
    if (value.contains(QLatin1Char('&')))
        value.replace(QLatin1String("&#38;"), QLatin1String("&"));
    return value;
}

struct ParseState {
    OPMLTreeBuilder* builder = nullptr;
    std::optional<QString> firstError;
    std::optional<QString> firstFatalError;
};

QString describe(const xmlError* error) {
    QString message = fromXml(reinterpret_cast<const xmlChar*>(error->message)).trimmed();
    if (message.isEmpty())
        message = QStringLiteral("error %1").arg(error->code);
    return QStringLiteral("%1 at line %2").arg(message).arg(error->line);
}

struct ParserContextDeleter {
    void operator()(xmlParserCtxt* context) const {
        // The handler lives on our stack, and a document may have been made for
        // entity declarations even in SAX mode; neither is the context's to free.
        context->sax = nullptr;
        if (context->myDoc)
            xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
        xmlFreeParserCtxt(context);
    }
};

} // namespace

// The libxml2 callbacks, kept to the elements and errors: no handler for entity
// declarations, entity look-ups or the external subset is installed, so an entity
// other than the five predefined ones is undeclared (a fatal error, unless the
// document names an external DTD, which is never read) and nothing is expanded,
// loaded or fetched.
struct OPMLSaxCallbacks {
    static void startElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar*,
                             int, const xmlChar**, int attributeCount, int, const xmlChar** attributes) {
        auto* state = static_cast<ParseState*>(context);
        std::vector<OPMLTreeBuilder::Attribute> list;
        list.reserve(static_cast<std::size_t>(attributeCount));
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar** attribute = attributes + 5 * i; // local name, prefix, URI, value, value end
            list.push_back(
                {qualifiedName(attribute[1], attribute[0]), attributeValue(attribute[3], attribute[4])});
        }
        state->builder->startElement(qualifiedName(prefix, localName), list);
    }

    static void endElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar*) {
        static_cast<ParseState*>(context)->builder->endElement(qualifiedName(prefix, localName));
    }

    static void error(void* context, xmlErrorPtr error) {
        auto* state = static_cast<ParseState*>(context);
        if (!error || error->level < XML_ERR_ERROR)
            return;
        if (!state->firstError)
            state->firstError = describe(error);
        if (error->level == XML_ERR_FATAL && !state->firstFatalError)
            state->firstFatalError = describe(error);
    }
};

OPMLTreeBuilder::OPMLTreeBuilder(FeedURLFilter feedURLFilter) : m_feedURLFilter(std::move(feedURLFilter)) {}

platform::Status OPMLTreeBuilder::addDocument(QByteArrayView document) {
    ensureSafeXmlLoader();

    // Each document starts at the top, so a file that breaks off inside a group
    // cannot pull the next file's entries into that group.
    m_isInsideBodyElement = false;
    m_isAddingToChildFeedGroup.clear();
    m_currentFeedGroup = nullptr;

    if (document.size() > std::numeric_limits<int>::max())
        return platform::Status::failure(QStringLiteral("document too large"));

    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = &OPMLSaxCallbacks::startElement;
    handler.endElementNs = &OPMLSaxCallbacks::endElement;
    handler.serror = &OPMLSaxCallbacks::error;

    std::unique_ptr<xmlParserCtxt, ParserContextDeleter> context(
        xmlCreateMemoryParserCtxt(document.data(), static_cast<int>(document.size())));
    if (!context)
        return platform::Status::failure(QStringLiteral("out of memory"));
    xmlFree(context->sax);
    ParseState state;
    state.builder = this;
    context->sax = &handler;
    context->userData = &state;
    // No NOENT, DTDLOAD, DTDATTR, DTDVALID or HUGE: entities stay unexpanded, the
    // external subset unread, and the parser's size and depth limits stay on.
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET);

    // Messages raised without the context (failed encoding conversions) would go to standard error.
    const ScopedXmlErrorHandler errorHandler(&state, &OPMLSaxCallbacks::error);
    const std::size_t entriesBefore = m_container.children.size();
    const int result = xmlParseDocument(context.get());
    if (result == 0 && context->wellFormed)
        return {};
    // Half a file is no import: what it added goes (its entries all sit below the
    // top-level entries it appended, since each document starts at the top).
    m_container.children.resize(entriesBefore);
    m_isInsideBodyElement = false;
    m_isAddingToChildFeedGroup.clear();
    m_currentFeedGroup = nullptr;
    if (state.firstFatalError)
        return platform::Status::failure(*state.firstFatalError);
    if (state.firstError)
        return platform::Status::failure(*state.firstError);
    return platform::Status::failure(QStringLiteral("unknown error"));
}

std::vector<std::unique_ptr<OPMLOutline>> OPMLTreeBuilder::takeEntries() {
    for (auto& entry : m_container.children)
        entry->parent = nullptr;
    m_isAddingToChildFeedGroup.clear();
    m_currentFeedGroup = nullptr;
    return std::exchange(m_container.children, {});
}

void OPMLTreeBuilder::startElement(const QString& qualifiedName, const std::vector<Attribute>& attributes) {
    const QString name = qualifiedName.toLower();
    if (name == QLatin1String("body"))
        m_isInsideBodyElement = true;
    if (!m_isInsideBodyElement || name != QLatin1String("outline"))
        return;

    bool isFeed = false;
    const QString* title = nullptr;
    const QString* text = nullptr;
    const QString* xmlUrl = nullptr;
    for (const Attribute& attribute : attributes) {
        if (attribute.name == QLatin1String("xmlUrl")) {
            isFeed = true;
            xmlUrl = &attribute.value;
        } else if (attribute.name == QLatin1String("htmlUrl") ||
                   (attribute.name == QLatin1String("type") && attribute.value == QLatin1String("rss")))
            isFeed = true;
        else if (attribute.name == QLatin1String("title"))
            title = &attribute.value;
        else if (attribute.name == QLatin1String("text"))
            text = &attribute.value;
    }
    QString outlineTitle;
    if (title && !title->isEmpty())
        outlineTitle = *title;
    else if (text)
        outlineTitle = *text;

    if (isFeed) {
        m_isAddingToChildFeedGroup.push_back(false);
        if (!xmlUrl)
            return;
        const std::optional<QUrl> feedURL = m_feedURLFilter(xmlUrl->trimmed());
        if (!feedURL)
            return;
        auto item = std::make_unique<OPMLOutline>();
        item->kind = OPMLOutline::Kind::subscription;
        item->title = outlineTitle;
        item->feedURL = *feedURL;
        currentGroup()->append(std::move(item));
        return;
    }

    auto group = std::make_unique<OPMLOutline>();
    group->kind = OPMLOutline::Kind::group;
    group->title = outlineTitle;
    m_currentFeedGroup = currentGroup()->append(std::move(group));
    m_isAddingToChildFeedGroup.push_back(true);
}

void OPMLTreeBuilder::endElement(const QString& qualifiedName) {
    const QString name = qualifiedName.toLower();
    if (name == QLatin1String("body")) {
        m_isInsideBodyElement = false;
        return;
    }
    if (!m_isInsideBodyElement || name != QLatin1String("outline") || m_isAddingToChildFeedGroup.empty())
        return;
    const bool wasGroup = m_isAddingToChildFeedGroup.back();
    m_isAddingToChildFeedGroup.pop_back();
    if (wasGroup && m_currentFeedGroup) {
        OPMLOutline* parent = m_currentFeedGroup->parent;
        m_currentFeedGroup = parent == &m_container ? nullptr : parent;
    }
}
