#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "VellumParser/vellumfeedparser.h"
#include "VellumParser/xhtmlmarkupwriter.h"

class CleanXmlCheck;

// The common part of the RSS and Atom readers: runs libxml2's SAX parser over the
// UTF-8 text where it lies (names arrive as written, prefix included; no DTD, no
// external entity, no network) and collects character data.
//
// A text that recognition handed over unchecked (setTextIsUnchecked) is read in one
// strict pass that also checks it is clean XML, as recognition's check would; when it
// is not, what was read is dropped and the text's rewrite is read instead, as if
// recognition had handed that over. Any other text is read as it stands.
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
    // is blank; empty when nothing was being collected. The reader may take it over.
    virtual void didEndElement(std::string_view name, QString& text) = 0;

    // Back to the state before the first element, for a second pass over another text.
    virtual void resetReading() = 0;
    // Whether this reader reads documents recognised as `kind`.
    [[nodiscard]] virtual bool readsRootOf(VellumFeedKind kind) const = 0;

    // Collects character data until the next element end, whichever element ends.
    void startCollecting() { m_shouldCollectCharacters = true; }
    // Collects the markup inside the element just started, up to its own end, as the
    // text of that end; its inner elements reach neither didStartElement nor
    // didEndElement. With `textOnly` the text is the character data alone.
    void startCollectingXhtml(bool textOnly = false) { m_xhtml.start(textOnly); }

  private:
    enum class PassResult { read, unclean, failed };
    struct FeedFields;

    // One pass over `text`; `strict` also checks that the text is clean XML.
    PassResult runPass(const QByteArray& text, bool strict, QString& error);
    void startElement(const unsigned char* name, const unsigned char** attributes);
    void endElement(const unsigned char* name);
    void resetAfterPass(const FeedFields& before);

    // libxml2's callbacks, kept out of this header.
    struct Callbacks;
    friend struct Callbacks;

    // The check of the strict pass, while it runs.
    CleanXmlCheck* m_check = nullptr;
    bool m_shouldCollectCharacters = false;
    std::string m_collectedCharacters;
    // The last CDATA block's bytes, untrimmed; only read when its element's text is blank.
    std::string m_CDATA;
    XhtmlMarkupWriter m_xhtml;
    // A strict pass's names and attributes, written as a SAX1 pass reports them.
    std::string m_qualifiedName;
    std::string m_attributeText;
    std::vector<const unsigned char*> m_attributePairs;
};
