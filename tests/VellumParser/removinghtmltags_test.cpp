/*
 * Checks removingHTMLTags against a table of named cases, and on random markup against
 * referenceStrip, which writes the same rule with two regular expressions. The table pins ordinary
 * results and also the rule's literal quirks. One is a self-closing pattern that can span earlier
 * tags; another is pair removal that deletes every copy of a tag's text.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QRegularExpression>

#include "VellumParser/removinghtmltags.h"

namespace {

struct StripCase {
    const char* name;
    const char* text;
    const char* expected;
};

// Lets gtest show the row's name instead of its bytes when a case fails.
void PrintTo(const StripCase& row, std::ostream* out) {
    *out << row.name;
}

const StripCase stripCases[] = {
    // The rule's plain uses.
    {"Empty", "", ""},
    {"NoMarkup", "plain & simple", "plain & simple"},
    {"BoldAroundWord", "<b>bold</b> text", "bold text"},
    {"SelfClosing", "a<br/>b", "ab"},
    {"ScriptRunRemoved", "<script>var x</script>rest", "rest"},
    {"StyleRunRemoved", "<style>p{}</style><p>x</p>", "x"},
    {"HeadRunRemoved", "<head>t</head>body", "body"},
    {"AttributesKept", "<a href=\"x\">link</a>", "link"},
    {"ReferencesUntouched", "<i>&amp;&#38;</i>", "&amp;&#38;"},
    // The rule's odd literal results.
    {"SelfClosingSwallowsPrecedingTag", "<p>a<br/>b</p>", "b</p>"},
    {"EveryCopyGoesAtTheFirstMatch", "<b>x</b> <b>y</b> <b>z", "x y z"},
    {"ScriptNameIsCaseSensitive", "<SCRIPT>x</SCRIPT>rest", "xrest"},
    {"ScriptWithAttributesRemoved", "<script type=\"t\">x</script>y", "y"},
    {"UnpairedTagStays", "a <b> c", "a <b> c"},
    {"SlashNotClosingSkipped", "<a/b> and <c/>", " and "},
    // Characters beyond the basic plane and combining marks before the last match.
    {"AstralBeforeMatch", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80 <b>x</b>", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80 x"},
    {"CombiningBeforeMatch",
     "e\xcc\x81"
     "e\xcc\x81 <i>y</i>",
     "e\xcc\x81"
     "e\xcc\x81 y"},
};

class RemovingHtmlTags : public ::testing::TestWithParam<StripCase> {};

// The rule written with the two regular expressions, for comparison with the
// forward-only scans of the real code.
QString referenceStrip(const QString& text) {
    if (text.isEmpty())
        return text;
    QString working = text;
    // [^/]* may run across '>' characters, so in "<p>a<br/>b</p>" the whole "<p>a<br/>" is
    // removed, leaving "b</p>".
    working.remove(QRegularExpression("<[^/]*/>"));
    static const QRegularExpression pairs("((<[^>]*>)([^<]*)(<[^>]*>))");
    // Pairs are matched on the untouched text while removals go to working, and QString::remove
    // deletes every occurrence; for "<b>x</b> <b>y</b> <b>z" the first match removes all "<b>" and
    // "</b>", giving "x y z".
    for (auto it = pairs.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        const QString firstTag = match.captured(2);
        // The name runs up to the first blank or '>', so "<script type=\"t\">" gives "script"; the
        // comparison is case-sensitive, so "SCRIPT" falls to the else branch and only its tags go.
        const QString name = firstTag.mid(1).section(QRegularExpression("[ >]"), 0, 0);
        if (name == "head" || name == "script" || name == "style") {
            working.remove(match.captured(1));
        } else {
            working.remove(firstTag);
            working.remove(match.captured(4));
        }
    }
    return working;
}

} // namespace

TEST_P(RemovingHtmlTags, FollowsTheLiteralRules) {
    const StripCase& row = GetParam();
    EXPECT_EQ(removingHTMLTags(QString::fromUtf8(row.text)), QString::fromUtf8(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, RemovingHtmlTags, ::testing::ValuesIn(stripCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(RemovingHtmlTagsScan, MatchesTheRegularExpressionsOnRandomMarkup) {
    // A fixed seed keeps the 5000 inputs the same on every run, so a failure can be reproduced.
    QRandomGenerator random(20240101);
    // The alphabet holds the letters of head, script and style plus the markup characters, so
    // random texts can form tags whose names take the run-removal branch.
    const QString alphabet = QStringLiteral("<>/ ahscriptyled\n");
    for (int round = 0; round < 5000; ++round) {
        QString text;
        const int length = static_cast<int>(random.bounded(40));
        for (int i = 0; i < length; ++i)
            text.append(alphabet[static_cast<qsizetype>(random.bounded(alphabet.size()))]);
        // About one round in four also gets a literal "<script>" inserted at a random position,
        // the end included.
        if (random.bounded(4) == 0)
            text.insert(static_cast<qsizetype>(random.bounded(text.size() + 1)), QStringLiteral("<script>"));
        // ASSERT stops at the first mismatch and prints the input that caused it.
        ASSERT_EQ(removingHTMLTags(text), referenceStrip(text)) << text.toStdString();
    }
}
