#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

// Writes back the markup of an Atom text construct of type xhtml from the XML
// reader's events: the content of its wrapping div (the div itself left out), or
// all of its content when it has no div first. Elements written with the div's
// prefix lose it. Events arrive as libxml2's SAX1 handler reports them: names as
// written, namespace declarations as attributes, UTF-8 text unescaped.
class XhtmlMarkupWriter {
  public:
    // Begins inside the construct's own element. With `textOnly` only the character
    // data is kept, unescaped: what a text construct reads as plain text.
    void start(bool textOnly = false);
    [[nodiscard]] bool isActive() const { return m_isActive; }

    void startElement(std::string_view name, const unsigned char** attributes);
    // True when the element that ends is the construct's own: writing is over.
    bool endElement(std::string_view name);
    void characters(std::string_view text);
    // The markup written; the writer is inactive afterwards.
    [[nodiscard]] QString take();

  private:
    enum class Wrapper { unknown, open, closed, absent };

    void closePendingStartTag();
    [[nodiscard]] std::string_view withoutWrapperPrefix(std::string_view name) const;
    void appendEscaped(std::string_view text, bool isAttribute);

    bool m_isActive = false;
    bool m_textOnly = false;
    Wrapper m_wrapper = Wrapper::unknown;
    // Elements open inside the construct's own element.
    std::size_t m_depth = 0;
    bool m_hasPendingStartTag = false;
    std::string m_wrapperPrefix;
    std::string m_markup;
};
