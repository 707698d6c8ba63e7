#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "VellumParser/documentlimit.h"

// A document tree read by libxml2, for recognition and discovery. Outside
// text is hostile: no external entity, DTD or network resource is ever
// loaded, input is bounded by `maximumInputBytes` and by the attributes per
// element, and entity expansion is bounded. Each instance belongs to one thread at a time.
class MarkupDocument {
  public:
    static constexpr qsizetype maximumInputBytes = maximumFeedDocumentBytes;

    struct ParseResult {
        std::unique_ptr<MarkupDocument> document; // null when the parse failed
        QString errorDescription;                 // why, when it failed
    };

    // XML mode: names keep their case, broken markup is recovered where
    // libxml2 can. The text first goes through preparedForXmlMode.
    [[nodiscard]] static ParseResult parseXml(const QString& text);
    // HTML mode: libxml2's HTML parser, names lower-cased, markup repaired.
    [[nodiscard]] static ParseResult parseHtml(const QByteArray& utf8);

    // An element of the tree; valid while its document lives.
    class Element {
      private:
        friend class MarkupDocument;
        explicit Element(const void* node) : m_node(node) {}
        const void* m_node;
    };

    ~MarkupDocument();
    MarkupDocument(const MarkupDocument&) = delete;
    MarkupDocument& operator=(const MarkupDocument&) = delete;

    // The tag name of the first element child of the document, as written
    // (with its prefix); no value when the document holds no element.
    [[nodiscard]] std::optional<QString> rootElementName() const;

    // Every element whose tag name is `name`, in document order.
    [[nodiscard]] std::vector<Element> elementsNamed(const QString& name) const;

    // The attribute's value; the empty text when it is absent.
    [[nodiscard]] static QString attribute(const Element& element, const char* name);

    // Well-formed UTF-8 XML with the same elements, attributes and text: no
    // white space is added, user-defined entities are written out as their
    // text and the document type is left off, so a reader needs no DTD.
    // No value when that is impossible.
    [[nodiscard]] std::optional<QByteArray> serializedXml() const;

  private:
    struct Tree;
    explicit MarkupDocument(std::unique_ptr<Tree> tree);
    std::unique_ptr<Tree> m_tree;
};
