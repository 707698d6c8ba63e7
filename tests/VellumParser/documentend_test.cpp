/*
 * Checks xmlRootElementCloses against a table of texts, each paired with whether its root element
 * is taken to be closed. Whole documents give true, even with a prolog, an internal subset, a
 * trailing comment or a ">" inside an attribute value. Texts cut short, or ending in a lookalike
 * end tag, give false, and non-XML or empty texts give true.
 */
#include <gtest/gtest.h>

#include "VellumParser/documentend.h"

TEST(DocumentEnd, AnXmlTextClosesTheElementItOpensFirst) {
    struct Row {
        const char* text;
        bool closes;
    };
    // The DOCTYPE row has "</rss>" inside an entity value and the &lt;/rss&gt; row has an escaped
    // end tag in text, so neither one may count as the real close.
    const std::vector<Row> rows = {
        {"<rss><channel><item/></channel></rss>", true},
        {"<?xml version=\"1.0\"?>\n<!-- made --><!DOCTYPE rss [<!ENTITY a \"</rss>\">]><rss>x</rss >\n",
         true},
        {"\xEF\xBB\xBF<rdf:RDF a=\"1\"><item/></rdf:RDF><!-- cached -->", true},
        {"<feed xmlns=\"http://www.w3.org/2005/Atom\"/>", true},
        {"<rss title=\"a > b\"><channel/></rss>", true},
        // Cut short: mid-entry, mid start tag, inside the prolog, or with only a lookalike.
        {"<?xml version=\"1.0\"?><rss><channel><item><title>A</title></item><item><tit", false},
        {"<rss version=\"2.0", false},
        {"<?xml version=\"1.0\"?><!-- unfinished", false},
        {"<rss><channel></channel></rssfeed>", false},
        {"<rss><item>&lt;/rss&gt;</item>", false},
        // Not XML: the reader decides.
        {"{\"version\": \"https://jsonfeed.org/version/1.1\"}", true},
        {"", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // QByteArrayView from a const char* stops at the first zero byte, so each row is its whole
        // literal and the empty row is zero bytes long.
        EXPECT_EQ(xmlRootElementCloses(QByteArrayView(row.text)), row.closes);
    }
}
