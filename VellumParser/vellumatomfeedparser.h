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
        link
    };

  protected:
    void didStartElement(std::string_view name, const Attributes& attributes) override;
    void didEndElement(std::string_view name, const QString& text) override;

  private:
    void startCollectingText(Element element, const Attributes& attributes);
    void startEntryLink(const Attributes& attributes);
    void endFeedElement(Element element, const QString& text);
    void endEntryElement(Element element, const QString& text);

    bool m_entryTag = false;
    VellumEntryPtr m_currentEntry;
    VellumContentPtr m_currentContent;
};
