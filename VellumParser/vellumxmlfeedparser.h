#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "VellumParser/vellumfeedparser.h"
#include "VellumParser/xhtmlmarkupwriter.h"

// The common part of the RSS and Atom readers: runs libxml2's SAX parser over the
// prepared UTF-8 bytes (no namespace processing, so names arrive as written, prefix
// included; no DTD, no external entity, no network) and collects character data.
class VellumXMLFeedParser : public VellumFeedParser {
  public:
    void parse(Completion completion) final;

  protected:
    using VellumFeedParser::VellumFeedParser;

    // The attributes of a start tag, matched by name exactly as written.
    class Attributes {
      public:
        explicit Attributes(const unsigned char** pairs) : m_pairs(pairs) {}
        [[nodiscard]] const char* raw(std::string_view name) const;
        [[nodiscard]] bool has(std::string_view name) const { return raw(name) != nullptr; }
        // The value, or the empty text when absent.
        [[nodiscard]] QString value(std::string_view name) const;

      private:
        const unsigned char** m_pairs;
    };

    // `name` is lower-cased. Character data is not collected at a start.
    virtual void didStartElement(std::string_view name, const Attributes& attributes) = 0;
    // `text` is the collected character data, or the last CDATA block when that data
    // is blank; empty when nothing was being collected.
    virtual void didEndElement(std::string_view name, const QString& text) = 0;

    // Collects character data until the next element end, whichever element ends.
    void startCollecting() { m_shouldCollectCharacters = true; }
    // Collects the markup inside the element just started, up to its own end, as the
    // text of that end; its inner elements reach neither didStartElement nor
    // didEndElement. With `textOnly` the text is the character data alone.
    void startCollectingXhtml(bool textOnly = false) { m_xhtml.start(textOnly); }

  private:
    static void onStartDocument(void* context);
    static void onStartElement(void* context, const unsigned char* name, const unsigned char** attributes);
    static void onEndElement(void* context, const unsigned char* name);
    static void onCharacters(void* context, const unsigned char* text, int length);
    static void onCDATA(void* context, const unsigned char* text, int length);

    bool m_shouldCollectCharacters = false;
    std::string m_collectedCharacters;
    QString m_CDATA;
    XhtmlMarkupWriter m_xhtml;
};
