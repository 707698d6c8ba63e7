/*
 * Rebuilds the markup inside one element as UTF-8 text while the XML reader captures it. start
 * resets the state; startElement, endElement and characters append to m_markup and track depth, so
 * that endElement returns true only at the captured element's own end, and take then returns the
 * text and deactivates the writer. If the captured element's first child is a div, it is treated
 * as a wrapper: its own tags and its prefix are left out, and anything after it closes is dropped.
 * In text-only mode only character data is kept, unescaped.
 */
#include "VellumParser/xhtmlmarkupwriter.h"

namespace {
// The prefix keeps its colon: "xhtml:p" gives "xhtml:", and a name without a colon gives an empty
// prefix.
std::string_view prefixOf(std::string_view name) {
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon + 1);
}

std::string_view localNameOf(std::string_view name) {
    return name.substr(prefixOf(name).size());
}
} // namespace

void XhtmlMarkupWriter::start(bool textOnly) {
    m_isActive = true;
    m_textOnly = textOnly;
    m_wrapper = Wrapper::unknown;
    m_depth = 0;
    m_hasPendingStartTag = false;
    m_wrapperPrefix.clear();
    m_markup.clear();
}

void XhtmlMarkupWriter::startElement(std::string_view name, const unsigned char** attributes) {
    // The first child element decides whether there is a wrapper; any later element at depth 0
    // just counts depth.
    if (m_depth == 0 && m_wrapper == Wrapper::unknown) {
        if (localNameOf(name) == "div") {
            // What came before the wrapper is only the white space around it.
            m_wrapper = Wrapper::open;
            m_wrapperPrefix = prefixOf(name);
            // Text written before the div is discarded.
            m_markup.clear();
            ++m_depth;
            return;
        }
        m_wrapper = Wrapper::absent;
    }
    ++m_depth;
    // After the wrapper closes, or in text-only mode, depth is still counted but no tags are
    // written.
    if (m_wrapper == Wrapper::closed || m_textOnly)
        return;
    closePendingStartTag();
    m_markup += '<';
    m_markup += withoutWrapperPrefix(name);
    for (const unsigned char** pair = attributes; pair && pair[0]; pair += 2) {
        const std::string_view attributeName(reinterpret_cast<const char*>(pair[0]));
        // Skips the declaration of the wrapper's prefix, because the written tags no longer carry
        // it. With the prefix "xhtml:", "xmlns:xhtml" is dropped.
        if (!m_wrapperPrefix.empty() && attributeName.substr(0, 6) == "xmlns:" &&
            attributeName.substr(6) ==
                std::string_view(m_wrapperPrefix).substr(0, m_wrapperPrefix.size() - 1))
            continue;
        m_markup += ' ';
        m_markup += attributeName;
        m_markup += "=\"";
        appendEscaped(pair[1] ? reinterpret_cast<const char*>(pair[1]) : "", true);
        m_markup += '"';
    }
    // The start tag is left open so that an element with no content can be closed as "<br/>".
    m_hasPendingStartTag = true;
}

bool XhtmlMarkupWriter::endElement(std::string_view name) {
    // Depth 0 means the captured element itself is ending; any still-open start tag is closed
    // before take.
    if (m_depth == 0) {
        closePendingStartTag();
        return true;
    }
    --m_depth;
    // The wrapper's own end tag is not written.
    if (m_wrapper == Wrapper::open && m_depth == 0) {
        m_wrapper = Wrapper::closed;
        return false;
    }
    if (m_wrapper == Wrapper::closed || m_textOnly)
        return false;
    if (m_hasPendingStartTag) {
        m_markup += "/>";
        m_hasPendingStartTag = false;
        return false;
    }
    m_markup += "</";
    m_markup += withoutWrapperPrefix(name);
    m_markup += '>';
    return false;
}

void XhtmlMarkupWriter::characters(std::string_view text) {
    if (m_wrapper == Wrapper::closed)
        return;
    if (m_textOnly) {
        m_markup += text;
        return;
    }
    closePendingStartTag();
    appendEscaped(text, false);
}

QString XhtmlMarkupWriter::take() {
    m_isActive = false;
    QString markup = QString::fromUtf8(m_markup.data(), static_cast<qsizetype>(m_markup.size()));
    m_markup.clear();
    return markup;
}

void XhtmlMarkupWriter::closePendingStartTag() {
    if (!m_hasPendingStartTag)
        return;
    m_markup += '>';
    m_hasPendingStartTag = false;
}

std::string_view XhtmlMarkupWriter::withoutWrapperPrefix(std::string_view name) const {
    if (!m_wrapperPrefix.empty() && prefixOf(name) == m_wrapperPrefix)
        return localNameOf(name);
    return name;
}

// Quotes are escaped only in attribute values; "&#38;" is written as "&amp;" rather than escaping
// its ampersand again, so "a&#38;b" becomes "a&amp;b".
void XhtmlMarkupWriter::appendEscaped(std::string_view text, bool isAttribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Without entity substitution libxml2 hands "&amp;" in an attribute on as "&#38;".
        if (isAttribute && c == '&' && text.substr(i, 5) == "&#38;") {
            m_markup += "&amp;";
            i += 4;
            continue;
        }
        switch (c) {
        case '&':
            m_markup += "&amp;";
            break;
        case '<':
            m_markup += "&lt;";
            break;
        case '>':
            m_markup += "&gt;";
            break;
        case '"':
            m_markup += isAttribute ? "&quot;" : "\"";
            break;
        default:
            m_markup += c;
        }
    }
}
