/*
 * Parses untrusted text into a libxml2 tree in XML or HTML mode, then answers questions about it:
 * the root name, the elements with a given name, attribute values and a re-serialised copy.
 * prepareLibxml runs before every parse. Both parses check the byte size and the attribute count,
 * then run a recovering parse whose errors go to an ErrorRecord through the context and thread
 * channels. The XML parse then inlines internal entities within a byte budget, drops the DTD,
 * prunes nodes recovery kept but cannot write back, and forces version 1.0, so serializedXml gives
 * text a reader can take without a DTD. The HTML tree gets none of these steps.
 */
#include "VellumParser/markupdocument.h"

#include <libxml/HTMLparser.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlstring.h>
#include <mutex>

#include "VellumParser/attributebound.h"
#include "VellumParser/feedtextdecoding.h"
#include "VellumParser/libxmlsupport.h"
#include "VellumParser/xmlmodeprepass.h"

// Keeps libxml2 types out of the header. The document held here must outlive every Element handed
// out.
struct MarkupDocument::Tree {
    XmlDocument document;
};

namespace {

// Frees strings that libxml2 allocates for the caller, such as the value from xmlGetNoNsProp or
// the buffer from xmlDocDumpFormatMemoryEnc.
struct XmlStringDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlString = std::unique_ptr<xmlChar, XmlStringDeleter>;

const xmlChar* xmlText(const char* text) {
    return reinterpret_cast<const xmlChar*>(text);
}

QString fromXmlText(const xmlChar* text) {
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// Installed as the process-wide loader. Returning null means that no external entity or DTD is
// ever fetched.
xmlParserInputPtr refuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

// libxml2's loader is process-wide: set it once, before any parse.
void prepareLibxml() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuseExternalEntity);
    });
}

// Keeps the first error of a parse; libxml2 would otherwise print to stderr.
struct ErrorRecord {
    QString firstError;
    bool expansionRefused = false;
};

// Only errors and fatal errors count; warnings are dropped. An entity loop sets expansionRefused,
// and parseXml then fails even when recovery produced a tree. Only the first message that has text
// is kept.
void recordError(ErrorRecord* record, xmlErrorPtr error) {
    if (!record || !error || error->level < XML_ERR_ERROR)
        return;
    if (error->code == XML_ERR_ENTITY_LOOP)
        record->expansionRefused = true;
    if (record->firstError.isEmpty() && error->message)
        record->firstError = QString::fromUtf8(error->message).trimmed();
}

// The parser's own channel hands over its context.
void recordContextError(void* userData, xmlErrorPtr error) {
    // parseXml and parseHtml point _private at their ErrorRecord before parsing, so a null context
    // or a null _private simply drops the message.
    auto* context = static_cast<xmlParserCtxtPtr>(userData);
    recordError(context ? static_cast<ErrorRecord*>(context->_private) : nullptr, error);
}

// The thread's channel, for messages raised without a context.
void recordThreadError(void* userData, xmlErrorPtr error) {
    recordError(static_cast<ErrorRecord*>(userData), error);
}

// Replaces user-defined entity references with copies of what they stand
// for, within a budget, so the re-serialised text needs no DTD.
class EntityFlattener {
  public:
    explicit EntityFlattener(xmlDocPtr target) : doc(target) {}

    // Walks from the document node itself. On false the tree may be only partly flattened, and the
    // caller discards it.
    bool flatten() {
        flattenChildren(reinterpret_cast<xmlNodePtr>(doc));
        return !exceeded;
    }

  private:
    // A reference nested this deep is not expanded. replaceReference still removes it, so its text
    // simply disappears.
    static constexpr int maximumDepth = 16;

    void flattenChildren(xmlNodePtr parent) {
        // The next sibling is saved first because visiting may free this node when it is a
        // reference.
        for (xmlNodePtr node = parent->children; node && !exceeded;) {
            xmlNodePtr next = node->next;
            visit(node);
            node = next;
        }
    }

    void visit(xmlNodePtr node) {
        if (node->type == XML_ENTITY_REF_NODE) {
            replaceReference(node);
        } else if (node->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr attribute = node->properties; attribute && !exceeded; attribute = attribute->next)
                flattenAttribute(attribute);
            flattenChildren(node);
        }
    }

    xmlEntityPtr expandableEntity(xmlNodePtr reference) {
        xmlEntityPtr entity = xmlGetDocEntity(doc, reference->name);
        // Only internal general entities expand. An undefined, external, parameter or predefined
        // entity gives null here, and the reference is then dropped without replacement.
        if (!entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY || depth >= maximumDepth)
            return nullptr;
        // Each expansion costs its length plus one, so even empty entities use up the budget. For
        // example, a 10-byte entity used 1000 times costs 11000 bytes. The budget is shared by the
        // whole document, across both content and attributes.
        budget -= entity->length + 1;
        if (budget < 0) {
            exceeded = true;
            return nullptr;
        }
        return entity;
    }

    void replaceReference(xmlNodePtr reference) {
        xmlEntityPtr entity = expandableEntity(reference);
        xmlNodePtr copies = nullptr;
        // Use the entity's parsed children when libxml2 built them; otherwise parse its stored
        // text.
        if (entity && entity->children)
            copies = xmlDocCopyNodeList(doc, entity->children);
        else if (entity && entity->content)
            // libxml2 leaves an entity unparsed when an attribute used it
            // first; its text (with references, without markup) still counts.
            copies = xmlStringGetNodeList(doc, entity->content);
        // Depth is raised while the copies are visited, because the copies may hold references of
        // their own.
        ++depth;
        while (copies) {
            xmlNodePtr next = copies->next;
            // Each copy is cut loose from the copied list so that it is inserted alone; its
            // successor was saved first.
            copies->next = nullptr;
            copies->prev = nullptr;
            xmlNodePtr inserted = xmlAddPrevSibling(reference, copies);
            // The returned node is visited rather than the copy, because libxml2 may merge a text
            // copy into a neighbouring text node and free the copy.
            if (inserted && !exceeded)
                visit(inserted);
            copies = next;
        }
        --depth;
        // The reference goes in every case, expanded or not, so no entity reference is left in the
        // tree.
        xmlUnlinkNode(reference);
        xmlFreeNode(reference);
    }

    // Builds an attribute's value as plain bytes. Only text and reference nodes contribute, and
    // nested references draw on the same budget and depth limit as element content.
    void appendExpansion(QByteArray& value, xmlNodePtr nodes) {
        for (xmlNodePtr node = nodes; node && !exceeded; node = node->next) {
            if (node->type == XML_TEXT_NODE && node->content) {
                value.append(reinterpret_cast<const char*>(node->content));
            } else if (node->type == XML_ENTITY_REF_NODE) {
                if (xmlEntityPtr entity = expandableEntity(node)) {
                    ++depth;
                    if (entity->children) {
                        appendExpansion(value, entity->children);
                    } else if (entity->content) {
                        // This node list is temporary; only its text is kept, and the list is
                        // freed right after.
                        xmlNodePtr parsed = xmlStringGetNodeList(doc, entity->content);
                        appendExpansion(value, parsed);
                        xmlFreeNodeList(parsed);
                    }
                    --depth;
                }
            }
        }
    }

    void flattenAttribute(xmlAttrPtr attribute) {
        bool hasReference = false;
        // Attributes with no reference are left exactly as parsed.
        for (xmlNodePtr child = attribute->children; child; child = child->next)
            hasReference = hasReference || child->type == XML_ENTITY_REF_NODE;
        if (!hasReference)
            return;
        QByteArray value;
        appendExpansion(value, attribute->children);
        // The old children are replaced by a single text node holding the expanded bytes. If the
        // budget ran out midway, the value is partial, but flatten then reports failure.
        xmlFreeNodeList(attribute->children);
        xmlNodePtr text = xmlNewDocTextLen(doc, xmlText(value.constData()), static_cast<int>(value.size()));
        attribute->children = text;
        attribute->last = text;
        if (text)
            text->parent = reinterpret_cast<xmlNodePtr>(attribute);
    }

    xmlDocPtr doc;
    // One budget for the whole document, equal to the input limit.
    qsizetype budget = MarkupDocument::maximumInputBytes;
    int depth = 0;
    bool exceeded = false;
};

// Recovery keeps nodes that cannot be written back as well-formed XML: a
// processing instruction named "xml" (a broken declaration), a comment
// holding "--", a repeated attribute. The readers need none of them.
bool isUnwritable(xmlNodePtr node) {
    // Matched without regard to case, so "XML" and "Xml" processing instructions are removed too.
    if (node->type == XML_PI_NODE)
        return node->name && xmlStrcasecmp(node->name, xmlText("xml")) == 0;
    if (node->type == XML_COMMENT_NODE && node->content) {
        const int length = xmlStrlen(node->content);
        // A trailing '-' would be written as "--->", which is not well-formed. For example, the
        // comment text "a-" is removed.
        return xmlStrstr(node->content, xmlText("--")) || (length > 0 && node->content[length - 1] == '-');
    }
    return false;
}

// Two names match when their local names are equal and either both have no namespace or both
// namespaces have the same address. The prefix is not compared.
bool sameAttributeName(xmlAttrPtr a, xmlAttrPtr b) {
    if (!xmlStrEqual(a->name, b->name))
        return false;
    if (!a->ns || !b->ns)
        return a->ns == b->ns;
    return xmlStrEqual(a->ns->href, b->ns->href);
}

// Recovery keeps a repeated attribute; the first one counts, as in browsers.
void removeRepeatedAttributes(xmlNodePtr element) {
    // The next attribute is saved because xmlRemoveProp frees the current one. Scanning only the
    // attributes before the current one keeps the first occurrence. The cost is quadratic, but the
    // attribute count was bounded before parsing.
    for (xmlAttrPtr attribute = element->properties; attribute;) {
        xmlAttrPtr next = attribute->next;
        for (xmlAttrPtr earlier = element->properties; earlier != attribute; earlier = earlier->next) {
            if (sameAttributeName(earlier, attribute)) {
                xmlRemoveProp(attribute);
                break;
            }
        }
        attribute = next;
    }
}

// libxml2 writes namespace addresses as stored, and recovery can store one
// holding '&' or '<'.
void escapeNamespaceAddresses(xmlNodePtr element) {
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
        if (!ns->href || (!xmlStrchr(ns->href, '&') && !xmlStrchr(ns->href, '<')))
            continue;
        QByteArray escaped(reinterpret_cast<const char*>(ns->href));
        escaped.replace('&', "&amp;").replace('<', "&lt;");
        // The stored address is replaced by an escaped copy. For example, "a&b" becomes "a&amp;b".
        xmlFree(const_cast<xmlChar*>(ns->href));
        ns->href = xmlStrdup(xmlText(escaped.constData()));
    }
}

void removeUnwritableNodes(xmlNodePtr parent) {
    for (xmlNodePtr node = parent->children; node;) {
        xmlNodePtr next = node->next;
        // Pruning recurses through the elements only, starting at the document's own children, so
        // a top-level processing instruction is covered too.
        if (isUnwritable(node)) {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        } else if (node->type == XML_ELEMENT_NODE) {
            removeRepeatedAttributes(node);
            escapeNamespaceAddresses(node);
            removeUnwritableNodes(node);
        }
        node = next;
    }
}

void removeDocumentType(xmlDocPtr doc) {
    // The internal subset is linked into the tree, so it is unlinked before it is freed. The
    // external subset is only a pointer, so clearing it is enough.
    if (xmlDtdPtr dtd = doc->intSubset) {
        xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(dtd));
        xmlFreeDtd(dtd);
    }
    if (xmlDtdPtr dtd = doc->extSubset) {
        doc->extSubset = nullptr;
        xmlFreeDtd(dtd);
    }
}

QString tooLargeDescription() {
    // Shifting by 20 gives the limit in whole MiB, rounded down.
    return QStringLiteral("The document is larger than %1 MiB.").arg(MarkupDocument::maximumInputBytes >> 20);
}

QString tooManyAttributesDescription() {
    return QStringLiteral("An element has more than %1 attributes.").arg(maximumAttributesPerElement);
}

} // namespace

MarkupDocument::MarkupDocument(std::unique_ptr<Tree> tree) : m_tree(std::move(tree)) {}

MarkupDocument::~MarkupDocument() = default;

MarkupDocument::ParseResult MarkupDocument::parseXml(const QString& text) {
    prepareLibxml();
    // Checked before the copies: a character is at least one byte.
    if (text.size() > maximumInputBytes)
        return {nullptr, tooLargeDescription()};
    // The second check measures the bytes that will actually be parsed.
    const QByteArray utf8 = compactUtf8(preparedForXmlMode(text));
    if (utf8.size() > maximumInputBytes)
        return {nullptr, tooLargeDescription()};
    // Refusing such elements before parsing also bounds the quadratic scan in
    // removeRepeatedAttributes.
    if (hasElementWithTooManyAttributes(utf8))
        return {nullptr, tooManyAttributesDescription()};
    ParserContext context(xmlNewParserCtxt());
    if (!context)
        return {nullptr, QStringLiteral("Out of memory.")};
    ErrorRecord errors;
    // Catches messages raised without a context. It stays in place until parseXml returns, so it
    // covers flattening and pruning as well.
    const ScopedXmlErrorHandler errorHandler(&errors, recordThreadError);
    context->_private = &errors;
    context->sax->serror = recordContextError;
    // Never NOENT, DTDLOAD, DTDATTR or HUGE: entities stay references in the
    // tree and the DTD is not read; NONET keeps the network out of it.
    const int options = XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // Passing "UTF-8" makes libxml2 read the bytes as UTF-8 whatever encoding the document's
    // declaration names.
    XmlDocument owned(xmlCtxtReadMemory(context.get(), utf8.constData(), static_cast<int>(utf8.size()),
                                        nullptr, "UTF-8", options));
    if (!owned)
        return {nullptr,
                errors.firstError.isEmpty() ? QStringLiteral("The document is empty.") : errors.firstError};
    xmlDocPtr doc = owned.get();
    // The result takes ownership before the checks below, so every failing return frees the tree,
    // while doc stays valid until then.
    std::unique_ptr<MarkupDocument> result(
        new MarkupDocument(std::make_unique<Tree>(Tree{std::move(owned)})));
    if (errors.expansionRefused)
        return {nullptr, errors.firstError};
    if (!EntityFlattener(doc).flatten())
        return {nullptr, QStringLiteral("The document's entities expand beyond the size limit.")};
    // The DTD is removed only after flattening, because xmlGetDocEntity finds the entity
    // declarations through it.
    removeDocumentType(doc);
    removeUnwritableNodes(reinterpret_cast<xmlNodePtr>(doc));
    // Recovery accepts any version number; the readers take only 1.0.
    xmlFree(const_cast<xmlChar*>(doc->version));
    // Whatever version the text declared, the tree is written out as 1.0.
    doc->version = xmlStrdup(xmlText("1.0"));
    return {std::move(result), {}};
}

MarkupDocument::ParseResult MarkupDocument::parseHtml(const QByteArray& utf8) {
    prepareLibxml();
    if (utf8.size() > maximumInputBytes)
        return {nullptr, tooLargeDescription()};
    if (hasElementWithTooManyAttributes(utf8))
        return {nullptr, tooManyAttributesDescription()};
    struct HtmlContextDeleter {
        void operator()(htmlParserCtxtPtr context) const { htmlFreeParserCtxt(context); }
    };
    std::unique_ptr<htmlParserCtxt, HtmlContextDeleter> context(htmlNewParserCtxt());
    if (!context)
        return {nullptr, QStringLiteral("Out of memory.")};
    ErrorRecord errors;
    const ScopedXmlErrorHandler errorHandler(&errors, recordThreadError);
    context->_private = &errors;
    context->sax->serror = recordContextError;
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    XmlDocument doc(htmlCtxtReadMemory(context.get(), utf8.constData(), static_cast<int>(utf8.size()),
                                       nullptr, "UTF-8", options));
    if (!doc)
        return {nullptr,
                errors.firstError.isEmpty() ? QStringLiteral("The document is empty.") : errors.firstError};
    // HTML trees are returned as parsed: no flattening, pruning or version change.
    return {std::unique_ptr<MarkupDocument>(new MarkupDocument(std::make_unique<Tree>(Tree{std::move(doc)}))),
            {}};
}

std::optional<QString> MarkupDocument::rootElementName() const {
    const xmlNodePtr root = xmlDocGetRootElement(m_tree->document.get());
    if (!root)
        return std::nullopt;
    // The name comes back with its prefix when it has one, for example "rdf:RDF".
    const QString name = fromXmlText(root->name);
    if (root->ns && root->ns->prefix)
        return fromXmlText(root->ns->prefix) + u':' + name;
    return name;
}

// Matches "prefix:local" as written, not by namespace address. "atom:link" therefore does not
// match an unprefixed link element in the same namespace.
std::vector<MarkupDocument::Element> MarkupDocument::elementsNamed(const QString& name) const {
    xmlDocPtr document = m_tree->document.get();
    std::vector<Element> found;
    const QByteArray wanted = name.toUtf8();
    xmlNodePtr node = document->children;
    while (node) {
        if (node->type == XML_ELEMENT_NODE) {
            QByteArray qualified = reinterpret_cast<const char*>(node->name);
            if (node->ns && node->ns->prefix)
                qualified = reinterpret_cast<const char*>(node->ns->prefix) + QByteArray(":") + qualified;
            if (qualified == wanted)
                found.push_back(Element(node));
        }
        // Depth-first in document order, without recursion.
        if (node->children && node->type == XML_ELEMENT_NODE) {
            node = node->children;
            continue;
        }
        // Climbs until some ancestor has a next sibling. Reaching the document node ends the walk.
        while (node && !node->next)
            node = node->parent == reinterpret_cast<xmlNodePtr>(document) ? nullptr : node->parent;
        if (node)
            node = node->next;
    }
    return found;
}

QString MarkupDocument::attribute(const Element& element, const char* name) {
    // xmlGetNoNsProp finds only attributes with no namespace, so "xml:lang" or another prefixed
    // attribute is not returned under its local name.
    const XmlString value(xmlGetNoNsProp(static_cast<const xmlNode*>(element.m_node), xmlText(name)));
    return value ? fromXmlText(value.get()) : QString();
}

std::optional<QByteArray> MarkupDocument::serializedXml() const {
    xmlChar* bytes = nullptr;
    int size = 0;
    // A format of 0 means that libxml2 adds no indentation or line breaks. The buffer is copied
    // into a QByteArray and freed by owned.
    xmlDocDumpFormatMemoryEnc(m_tree->document.get(), &bytes, &size, "UTF-8", 0);
    const XmlString owned(bytes);
    if (!bytes || size <= 0)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(bytes), size);
}
