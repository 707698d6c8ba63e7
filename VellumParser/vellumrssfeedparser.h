#pragma once

#include "VellumParser/vellumxmlfeedparser.h"

// Reads RSS (root rss) and RDF (root rdf:RDF) documents. RDF items stand beside the
// channel instead of inside it; the same state machine serves both.
class VellumRSSFeedParser : public VellumXMLFeedParser {
  public:
    using VellumXMLFeedParser::VellumXMLFeedParser;

    enum class Element {
        other,
        channel,
        item,
        title,
        link,
        source,
        description,
        language,
        pubdate,
        lastbuilddate,
        category,
        guid,
        author,
        enclosure,
        contentEncoded,
        dcDate,
        image,
        textInput
    };

  protected:
    void didStartElement(std::string_view name, const Attributes& attributes) override;
    void didEndElement(std::string_view name, QString& text) override;
    void resetReading() override;
    [[nodiscard]] bool readsRootOf(VellumFeedKind kind) const override;

  private:
    void endChannelElement(Element element, const QString& text);
    void endItemElement(Element element, QString& text);

    Element m_currentElement = Element::other;
    bool m_channelTag = false;
    bool m_itemTag = false;
    // Depth inside a channel's image or text input, whose title, link and
    // description are their own, not the channel's.
    int m_ignoredDepth = 0;
    // What the current item has read so far: its full content replaces the
    // description as content, and its pubDate wins over a dc:date.
    bool m_itemHasEncodedContent = false;
    bool m_itemHasPubDate = false;
    VellumEntryPtr m_currentEntry;
};
