#include <gtest/gtest.h>

#include "browser/feeds/articletitlesearch.h"

namespace {

TEST(ArticleTitleSearch, FoldsCaseMarksCompatibilityFormsAndSharpS) {
    struct Case {
        const char* text;
        const char* folded;
    };
    const Case cases[] = {
        {"Plain ASCII, Text!", "plain ascii, text!"},
        // Precomposed and combining accents alike, upper and lower case.
        {"Café ÉCOLE", "cafe ecole"},
        {"e\u0301cole", "ecole"},
        {"İstanbul", "istanbul"},
        // Compatibility forms: ligatures, digraphs, width, circled digits, the ohm sign.
        {"ﬁnal", "final"},
        {"Ǆemal", "dzemal"},
        {"ｆｕｌｌ", "full"},
        {"①", "1"},
        {"Ω", "ω"},
        // Outside the basic plane.
        {"\U0001D400bc", "abc"},
        {"\U0001F600", "\U0001F600"},
        {"Straße STRAẞE", "strasse strasse"},
        {"Ελληνικά", "ελληνικα"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ArticleTitleSearch::folded(QString::fromUtf8(row.text)), QString::fromUtf8(row.folded));
    }
}

} // namespace
