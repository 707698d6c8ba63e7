/*
 * Runs libxml2's SAX parser over a feed's UTF-8 text and turns element starts, element ends and
 * character data into didStartElement and didEndElement calls for the RSS or Atom reader built on
 * it. parse reads checked text in one lax SAX1 pass. Unchecked text first gets a strict SAX2 pass
 * watched by a CleanXmlCheck; if that pass is not clean, resetAfterPass rolls the feed back to a
 * FeedFields snapshot and the rewrite from detectFeedKind is read in a lax pass. Callbacks maps
 * libxml2's void* context back to the reader, and in the strict pass it rebuilds names and
 * attributes into the SAX1 shape, so subclasses see one form. Character data, the last CDATA block
 * and captured XHTML are held in members from a start until the next end.
 */
#include "VellumParser/vellumxmlfeedparser.h"

#include <libxml/parserInternals.h>
#include <cstring>

#include "VellumParser/cleanxmlcheck.h"
#include "VellumParser/elementname.h"
#include "VellumParser/feedkinddetection.h"
#include "VellumParser/libxmlsupport.h"
#include "VellumParser/markupdocument.h"
#include "VellumParser/safexmlloader.h"

namespace {
// The parse's own errors are read from its context afterwards; this only keeps
// libxml2 from printing them, and those it raises without a context.
void ignoreError(void*, xmlErrorPtr) {}

// A missing error or message gives the generic phrase, and trimmed drops white space around
// libxml2's text, such as a trailing newline.
QString describe(const xmlError* error) {
    if (!error || !error->message)
        return QStringLiteral("malformed XML");
    QString message = QString::fromUtf8(error->message).trimmed();
    if (error->line > 0)
        return QStringLiteral("line %1: %2").arg(error->line).arg(message);
    return message;
}

// Blank as QString::trimmed sees it, without making the trimmed copy.
bool isBlank(const QString& text) {
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// Used for CDATA blocks, whose bytes are kept untrimmed until an element ends with blank text.
QString trimmedText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
}
} // namespace

// The scalar fields a pass may set, kept so a pass that is dropped leaves no trace.
struct VellumXMLFeedParser::FeedFields {
    // Taken in parse before the strict pass, so that a dropped pass can put these scalars back
    // through restore.
    explicit FeedFields(const VellumFeed& feed)
        : identifier(feed.identifier()), title(feed.title()), subtitle(feed.subtitle()),
          languageCode(feed.languageCode()), copyright(feed.copyright()), datePublished(feed.datePublished()),
          dateUpdated(feed.dateUpdated()), version(feed.version()) {}

    // All eight fields are written back, including any the pass never touched, so the feed ends up
    // exactly as it was before the pass.
    void restore(VellumFeed& feed) const {
        feed.setIdentifier(identifier);
        feed.setTitle(title);
        feed.setSubtitle(subtitle);
        feed.setLanguageCode(languageCode);
        feed.setCopyright(copyright);
        feed.setDatePublished(datePublished);
        feed.setDateUpdated(dateUpdated);
        feed.setVersion(version);
    }

    QString identifier, title, subtitle, languageCode, copyright;
    QDateTime datePublished, dateUpdated;
    QString version;
};

// libxml2 takes plain function pointers, so these static functions recover the reader from the
// context argument, which runPass sets to the reader as the context's userData.
struct VellumXMLFeedParser::Callbacks {
    static VellumXMLFeedParser* self(void* context) { return static_cast<VellumXMLFeedParser*>(context); }

    // Runs at the start of each pass, so characters left from a dropped pass never reach the next
    // one.
    static void startDocument(void* context) { self(context)->m_collectedCharacters.clear(); }

    static void startElement(void* context, const xmlChar* name, const xmlChar** attributes) {
        self(context)->startElement(name, attributes);
    }

    static void endElement(void* context, const xmlChar* name) { self(context)->endElement(name); }

    // The strict pass: names and attributes are written back as a pass without
    // namespace processing reports them (the prefix kept, namespace declarations
    // first among the attributes, as the rewrite writes them).
    static void startElementNs(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar*,
                               int namespaceCount, const xmlChar** namespaces, int attributeCount, int,
                               const xmlChar** attributes) {
        // Every start tag reports to the check first; once the check has refused the text, no
        // further element is passed on to the reader.
        VellumXMLFeedParser* parser = self(context);
        parser->m_check->startElement(namespaceCount, namespaces);
        if (parser->m_check->isRefused())
            return;
        std::string& text = parser->m_attributeText;
        text.clear();
        // Offsets first: the text may move while it grows.
        std::vector<std::size_t> offsets;
        // Two offsets for each namespace declaration and each attribute: one for the name and one
        // for the value.
        offsets.reserve(
            2 * (static_cast<std::size_t>(namespaceCount) + static_cast<std::size_t>(attributeCount)));
        const auto append = [&](std::string_view value) {
            offsets.push_back(text.size());
            text.append(value);
            text.push_back('\0');
        };
        const auto view = [](const xmlChar* value) {
            return value ? std::string_view(reinterpret_cast<const char*>(value)) : std::string_view();
        };
        for (int i = 0; i < namespaceCount; ++i) {
            const std::string_view declared = view(namespaces[2 * i]);
            offsets.push_back(text.size());
            // A null or empty declared prefix is the default namespace, written as plain "xmlns";
            // otherwise "xmlns:" plus the prefix.
            text.append(declared.empty() ? "xmlns" : "xmlns:");
            text.append(declared);
            text.push_back('\0');
            append(view(namespaces[2 * i + 1]));
        }
        for (int i = 0; i < attributeCount; ++i) {
            // libxml2 gives each SAX2 attribute as five pointers: local name, prefix, namespace
            // URI, value start and value end.
            const xmlChar** attribute = attributes + 5 * i;
            offsets.push_back(text.size());
            if (attribute[1]) {
                text.append(view(attribute[1]));
                text.push_back(':');
            }
            text.append(view(attribute[0]));
            text.push_back('\0');
            // The value is not NUL-terminated; its length is end minus start, and append adds the
            // terminator the SAX1 form needs.
            append(std::string_view(reinterpret_cast<const char*>(attribute[3]),
                                    static_cast<std::size_t>(attribute[4] - attribute[3])));
        }
        std::vector<const xmlChar*>& pairs = parser->m_attributePairs;
        pairs.clear();
        // Pointers are taken only after the last append, because a growing string may move its
        // buffer.
        for (const std::size_t offset : offsets)
            pairs.push_back(reinterpret_cast<const xmlChar*>(text.data() + offset));
        // Two nulls end the list, so a reader that steps over pairs sees null in both the name
        // slot and the value slot.
        pairs.push_back(nullptr);
        pairs.push_back(nullptr);
        // For example, <item xmlns:dc="u" dc:x="1"> arrives as the name "item" with pairs
        // "xmlns:dc", "u", "dc:x", "1", null, null.
        parser->startElement(qualifiedName(parser, localName, prefix), pairs.data());
    }

    // This callback is installed only in the strict pass, so m_check is set whenever it runs.
    static void endElementNs(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar*) {
        VellumXMLFeedParser* parser = self(context);
        parser->m_check->other();
        parser->endElement(qualifiedName(parser, localName, prefix));
    }

    // The returned pointer aims into m_qualifiedName and stays valid only until the next call,
    // which is enough because each caller uses it right away.
    static const xmlChar* qualifiedName(VellumXMLFeedParser* parser, const xmlChar* localName,
                                        const xmlChar* prefix) {
        if (!prefix)
            return localName;
        std::string& name = parser->m_qualifiedName;
        name.assign(reinterpret_cast<const char*>(prefix));
        name.push_back(':');
        name.append(reinterpret_cast<const char*>(localName));
        return reinterpret_cast<const xmlChar*>(name.c_str());
    }

    // Both passes install this callback, and in the lax pass m_check is null. An active XHTML
    // capture takes the data before plain collection does, and data that arrives in several chunks
    // is appended.
    static void characters(void* context, const xmlChar* text, int length) {
        VellumXMLFeedParser* parser = self(context);
        if (parser->m_check)
            parser->m_check->other();
        if (parser->m_xhtml.isActive() && length > 0)
            parser->m_xhtml.characters(
                {reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)});
        else if (parser->m_shouldCollectCharacters && length > 0)
            parser->m_collectedCharacters.append(reinterpret_cast<const char*>(text),
                                                 static_cast<std::size_t>(length));
    }

    // assign replaces any earlier block, so only an element's last CDATA block is kept for
    // endElement.
    static void cdata(void* context, const xmlChar* text, int length) {
        VellumXMLFeedParser* parser = self(context);
        if (parser->m_check)
            parser->m_check->cdata();
        const std::string_view block(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
        if (parser->m_xhtml.isActive()) {
            parser->m_xhtml.characters(block);
            return;
        }
        // libxml2 hands over only valid UTF-8.
        parser->m_CDATA.assign(block);
    }

    static void comment(void* context, const xmlChar*) { self(context)->m_check->other(); }

    static void processingInstruction(void* context, const xmlChar*, const xmlChar*) {
        self(context)->m_check->other();
    }

    static void documentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
        self(context)->m_check->documentType();
    }

    // The parser's own channel hands over this reader.
    static void parserError(void* context, xmlErrorPtr) {
        if (CleanXmlCheck* check = self(context)->m_check)
            check->error();
    }

    // The thread's channel, for messages raised without a context.
    static void threadError(void* context, xmlErrorPtr) { static_cast<CleanXmlCheck*>(context)->error(); }
};

// Matches names byte for byte; a listed name whose value is null yields "", so has still reports
// it as present.
const char* VellumXMLFeedParser::Attributes::raw(std::string_view name) const {
    if (!m_pairs)
        return nullptr;
    for (const unsigned char** pair = m_pairs; pair[0]; pair += 2) {
        const char* attributeName = reinterpret_cast<const char*>(pair[0]);
        if (name == attributeName)
            return pair[1] ? reinterpret_cast<const char*>(pair[1]) : "";
    }
    return nullptr;
}

// For example, a raw value of "a&#38;b" becomes "a&b".
QString VellumXMLFeedParser::Attributes::value(std::string_view name) const {
    const char* text = raw(name);
    if (!text)
        return {};
    QString value = QString::fromUtf8(text);
    // Without entity substitution libxml2 hands "&amp;" in an attribute on as "&#38;".
    if (value.contains(u'&'))
        value.replace(QStringLiteral("&#38;"), QStringLiteral("&"));
    return value;
}

void VellumXMLFeedParser::parse(Completion completion) {
    if (prepare(std::move(completion)))
        return;
    // Reached only when prepare does not end the parse; a reader whose kind is not XML fails
    // before libxml2 is set up.
    if (!hasXmlKind()) {
        fail(VellumFeedParserError::Kind::parseError);
        return;
    }
    ensureSafeXmlLoader();
    QString error;
    // Checked text goes through a single lax pass; a malformed text fails with libxml2's last
    // message.
    if (!isTextUnchecked()) {
        if (runPass(parseString(), false, error) != PassResult::read) {
            fail(VellumFeedParserError::Kind::parseError, error);
            return;
        }
        mergeCachedEntries();
        completeWithFeed();
        return;
    }
    // The strict pass writes into the same feed, so its scalars are saved first.
    const FeedFields before(*feed());
    const PassResult strict = runPass(parseString(), true, error);
    // Both unclean and failed strict results lead to the rewrite, because a malformed text also
    // fails the check.
    if (strict != PassResult::read) {
        // Not clean XML: read its rewrite, which recognition would have handed over.
        resetAfterPass(before);
        QByteArray rewritten;
        const VellumFeedKind kind = detectFeedKind(parseString(), rewritten);
        // The rewrite may be recognised as a different kind; the reader goes on only if it reads
        // that root, and otherwise it reports the strict pass's error when it has one.
        if (!readsRootOf(kind)) {
            fail(VellumFeedParserError::Kind::parseError,
                 error.isEmpty() ? QStringLiteral("not a document of this reader's kind") : error);
            return;
        }
        // From here on parseString returns the rewrite, which the session later stores as the
        // feed's text.
        replaceParseString(std::move(rewritten));
        if (runPass(parseString(), false, error) != PassResult::read) {
            fail(VellumFeedParserError::Kind::parseError, error);
            return;
        }
    }
    mergeCachedEntries();
    completeWithFeed();
}

VellumXMLFeedParser::PassResult VellumXMLFeedParser::runPass(const QByteArray& text, bool strict,
                                                             QString& error) {
    // A context without a SAX handler cannot take the callbacks, so it is treated like a failed
    // allocation.
    ParserContext context = makeMemoryParserContext(text);
    if (!context || !context->sax) {
        error = QStringLiteral("out of memory");
        return PassResult::failed;
    }
    CleanXmlCheck check(context.get());
    // In the strict pass, errors raised without a context still reach the check; in the lax pass
    // they are swallowed.
    const ScopedXmlErrorHandler errorHandler(strict ? &check : nullptr,
                                             strict ? Callbacks::threadError : ignoreError);
    xmlSAXHandler& handler = *context->sax;
    // Clears the defaults libxml2 filled in, so only the callbacks set below run and there is no
    // entity or document-building callback.
    std::memset(&handler, 0, sizeof handler);
    handler.startDocument = Callbacks::startDocument;
    handler.characters = Callbacks::characters;
    handler.cdataBlock = Callbacks::cdata;
    if (strict) {
        // SAX2: namespaces are checked, as recognition's check does.
        handler.initialized = XML_SAX2_MAGIC;
        handler.startElementNs = Callbacks::startElementNs;
        handler.endElementNs = Callbacks::endElementNs;
        handler.comment = Callbacks::comment;
        handler.processingInstruction = Callbacks::processingInstruction;
        handler.internalSubset = Callbacks::documentType;
        handler.externalSubset = Callbacks::documentType;
        handler.serror = Callbacks::parserError;
        // Set only for the duration of the strict parse and cleared right after it, so the lax
        // pass's callbacks see null.
        m_check = &check;
        CleanXmlCheck::useStrictOptions(context.get());
    } else {
        // A SAX1 handler keeps libxml2 from resolving namespaces: "dc:date" arrives as
        // written. No entity callbacks: an entity declared in a DTD stays undefined and
        // stops the parse instead of expanding. The last error stays in the context.
        handler.initialized = 1;
        handler.startElement = Callbacks::startElement;
        handler.endElement = Callbacks::endElement;
        // The text is UTF-8 whatever its declaration says; never load a DTD or a URL.
        xmlCtxtUseOptions(context.get(),
                          XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        // Forces UTF-8 decoding to match XML_PARSE_IGNORE_ENC, because the session has already
        // transcoded the text.
        xmlSwitchEncoding(context.get(), XML_CHAR_ENCODING_UTF8);
    }
    // This is the context argument that every parser callback receives.
    context->userData = this;
    const int status = xmlParseDocument(context.get());
    m_check = nullptr;
    // Either a nonzero status or a context no longer marked well-formed makes the text malformed.
    const bool isMalformed = status != 0 || !context->wellFormed;
    if (isMalformed)
        error = describe(xmlCtxtGetLastError(context.get()));
    // The strict result depends only on the check, so a malformed text comes back as unclean, not
    // failed.
    if (strict)
        return check.isClean(status) ? PassResult::read : PassResult::unclean;
    return isMalformed ? PassResult::failed : PassResult::read;
}

// Puts the feed and the reader back to where they were before the strict pass: entries and
// feed-level lists emptied, scalars restored, collection and any open XHTML capture dropped, then
// the subclass's own state.
void VellumXMLFeedParser::resetAfterPass(const FeedFields& before) {
    feed()->entries().clear();
    clearFeedLevelLists();
    before.restore(*feed());
    m_shouldCollectCharacters = false;
    m_collectedCharacters.clear();
    m_CDATA.clear();
    if (m_xhtml.isActive())
        (void)m_xhtml.take();
    resetReading();
}

void VellumXMLFeedParser::startElement(const unsigned char* name, const unsigned char** attributes) {
    // Inside an XHTML capture, every element goes to the writer and none of them reaches the
    // subclass.
    if (m_xhtml.isActive()) {
        m_xhtml.startElement(reinterpret_cast<const char*>(name), attributes);
        return;
    }
    didStartElement(ElementName(name).lower(), Attributes(attributes));
}

void VellumXMLFeedParser::endElement(const unsigned char* name) {
    QString text;
    if (m_xhtml.isActive()) {
        // The writer returns true only when the captured element itself ends; inner ends return
        // early, and collection state stays as it is.
        if (!m_xhtml.endElement(reinterpret_cast<const char*>(name)))
            return;
        text = m_xhtml.take();
    } else if (m_shouldCollectCharacters) {
        text = QString::fromUtf8(m_collectedCharacters.data(),
                                 static_cast<qsizetype>(m_collectedCharacters.size()));
        // For example, <title>\n <![CDATA[ Hi ]]>\n</title> collects only blank characters, so the
        // text becomes "Hi".
        if (!m_CDATA.empty() && isBlank(text)) {
            QString block = trimmedText(m_CDATA);
            if (!block.isEmpty())
                text = std::move(block);
        }
    }
    didEndElement(ElementName(name).lower(), text);
    // Cleared at every end, so collection stops at whichever element ends next and CDATA never
    // carries over to a later element.
    m_CDATA.clear();
    if (m_shouldCollectCharacters) {
        m_shouldCollectCharacters = false;
        m_collectedCharacters.clear();
    }
}
