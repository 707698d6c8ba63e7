#pragma once

#include "VellumParser/vellumxmlfeedparser.h"

// Reads Atom documents. Links, categories, enclosures and content types come from
// attributes read at the element's start.
class VellumAtomFeedParser : public VellumXMLFeedParser {
  public:
    using VellumXMLFeedParser::VellumXMLFeedParser;

    enum class Element {
        other,
        entry,
        title,
        id,
        updated,
        subtitle,
        published,
        rights,
        summary,
        content,
        category,
        link,
        source
    };

  protected:
    void didStartElement(std::string_view name, const Attributes& attributes) override;
    void didEndElement(std::string_view name, QString& text) override;
    void resetReading() override;
    [[nodiscard]] bool readsRootOf(VellumFeedKind kind) const override;

  private:
    void startCollectingText(Element element, const Attributes& attributes);
    void startEntryLink(const Attributes& attributes);
    void endFeedElement(Element element, const QString& text);
    void endEntryElement(Element element, const QString& text);
    // The text of a title, subtitle or rights: references decoded, unless it was
    // read as the text of xhtml markup, which is final.
    [[nodiscard]] QString textOfConstruct(const QString& text) const;

    bool m_entryTag = false;
    // Depth inside an entry's source: the source blog's own metadata, never the entry's.
    int m_sourceDepth = 0;
    // The text construct being collected is of type xhtml, and its text is final.
    bool m_isXhtmlText = false;
    VellumEntryPtr m_currentEntry;
    VellumContentPtr m_currentContent;
};
