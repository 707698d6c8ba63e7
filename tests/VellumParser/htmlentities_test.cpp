/*
 * Checks `decodeHTMLCharacterReferences` against a table of named, legacy, numeric and
 * non-references. It also checks that decoding never writes into a buffer another string still
 * shares. It then checks that `encodeHTMLCharacterReferences` writes only ASCII and that decoding
 * its output gives the original text back. Last, it checks that `htmlNamedReference` looks up bare
 * names.
 */
#include <gtest/gtest.h>

#include "VellumParser/htmlentities.h"

namespace {

// `expected` is UTF-8 and is compared after `QString::fromUtf8`, so non-ASCII results are written
// as escaped bytes.
struct DecodeCase {
    const char* name;
    const char* text;
    const char* expected;
};

void PrintTo(const DecodeCase& row, std::ostream* out) {
    *out << row.name;
}

const DecodeCase decodeCases[] = {
    // Named references with ';', including two-code-point and astral ones.
    {"Amp", "Fish &amp; Chips", "Fish & Chips"},
    {"LtGtQuot", "&lt;a href=&quot;x&quot;&gt;", "<a href=\"x\">"},
    {"Apos", "it&apos;s", "it's"},
    {"Nbsp", "a&nbsp;b",
     "a\xc2\xa0"
     "b"},
    {"NonLatin", "&eacute;&Omega;&hellip;", "\xc3\xa9\xce\xa9\xe2\x80\xa6"},
    {"Astral", "&Afr;", "\xf0\x9d\x94\x84"},
    {"TwoCodePoints", "&acE;", "\xe2\x88\xbe\xcc\xb3"},
    {"LongestName", "&CounterClockwiseContourIntegral;", "\xe2\x88\xb3"},
    {"CaseMatters", "&AMP;&Amp;", "&&Amp;"},
    // Legacy names without ';' only where HTML allows them and not before '='.
    {"LegacyAtEnd", "a &amp", "a &"},
    {"LegacyBeforeBlank", "&copy 2024", "\xc2\xa9 2024"},
    {"LegacyBeforeEquals", "?a=1&copy=2", "?a=1&copy=2"},
    {"LegacyBeforeLetters", "&copyright", "&copyright"},
    {"NotLegacyWithoutSemicolon", "&hellip and", "&hellip and"},
    {"LongerNameWins", "&notin;", "\xe2\x88\x89"},
    // Numeric references.
    {"Decimal", "&#38;&#8217;", "&\xe2\x80\x99"},
    {"Hex", "&#x26;&#X2019;&#x1F600;", "&\xe2\x80\x99\xf0\x9f\x98\x80"},
    {"NumericWithoutSemicolon", "&#39s", "'s"},
    {"LeadingZeros", "&#0000065;", "A"},
    {"Windows1252Range", "&#150;&#x80;", "\xe2\x80\x93\xe2\x82\xac"},
    {"NullBecomesReplacement", "&#0;", "\xef\xbf\xbd"},
    {"SurrogateBecomesReplacement", "&#xD800;", "\xef\xbf\xbd"},
    {"TooLargeBecomesReplacement", "&#x110000;&#99999999999999999999;", "\xef\xbf\xbd\xef\xbf\xbd"},
    // What is no reference stays as written.
    {"UnknownName", "&bogus; &amp;", "&bogus; &"},
    {"BareAmpersand", "a & b &", "a & b &"},
    {"NoDigits", "&#; &#x; &#xg;", "&#; &#x; &#xg;"},
    {"EmptyName", "&;", "&;"},
    {"DoubleEscapedOnce", "&amp;amp;", "&amp;"},
    {"Empty", "", ""},
};

class DecodeReferences : public ::testing::TestWithParam<DecodeCase> {};

} // namespace

TEST_P(DecodeReferences, ReplacesKnownReferencesOnly) {
    const DecodeCase& row = GetParam();
    const QString expected = QString::fromUtf8(row.expected);
    // A temporary is the only owner of its buffer, so the function may work in place.
    EXPECT_EQ(decodeHTMLCharacterReferences(QString::fromUtf8(row.text)), expected)
        << "in the text's own buffer";
    const QString text = QString::fromUtf8(row.text);
    // A second owner of the same buffer is the case under test.
    const QString shared = text; // NOLINT(performance-unnecessary-copy-initialization)
    // `shared` and `text` now hold one buffer, so passing a third copy and then `text` itself
    // exercises decoding while other owners exist.
    EXPECT_EQ(decodeHTMLCharacterReferences(QString(shared)), expected) << "from a shared text";
    EXPECT_EQ(decodeHTMLCharacterReferences(text), expected);
    // Had decoding written into the shared buffer, `shared` would show the decoded text here.
    EXPECT_EQ(shared, QString::fromUtf8(row.text)) << "a shared text is left alone";
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeReferences, ::testing::ValuesIn(decodeCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(EncodeReferences, WritesPureAsciiWithMarkupCharactersEscaped) {
    // Markup characters become named references, except the apostrophe, which becomes `&#39;`.
    EXPECT_EQ(encodeHTMLCharacterReferences("Tom & Jerry <3 \"quotes\" 'single'"),
              "Tom &amp; Jerry &lt;3 &quot;quotes&quot; &#39;single&#39;");
    // Non-ASCII is written as an uppercase hex reference per code point, so the emoji is one
    // reference, not two surrogate halves.
    EXPECT_EQ(encodeHTMLCharacterReferences(QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x98\x80")),
              "caf&#xE9; &#x1F600;");
    // A lone surrogate has no code point and is written as U+FFFD.
    EXPECT_EQ(encodeHTMLCharacterReferences(QString(QChar(0xD800))), "&#xFFFD;");
    EXPECT_EQ(encodeHTMLCharacterReferences("plain"), "plain");
}

TEST(EncodeReferences, DecodingGivesTheTextBack) {
    // Holds markup, quotes, accented letters, an astral emoji and a no-break space, covering every
    // kind of escape the encoder writes.
    const QString text = QString::fromUtf8("<b>Ünïcødé</b> & \xf0\x9f\x98\x80 \"x\" 'y' \xc2\xa0");
    const QString encoded = encodeHTMLCharacterReferences(text);
    for (QChar c : encoded)
        ASSERT_LT(c.unicode(), 0x80);
    EXPECT_EQ(decodeHTMLCharacterReferences(encoded), text);
}

TEST(NamedReference, LooksUpNamesWithoutDelimiters) {
    EXPECT_EQ(htmlNamedReference(u"nbsp"), QString(QChar(0xA0)));
    EXPECT_EQ(htmlNamedReference(u"rarr"), QString(QChar(0x2192)));
    // Names are looked up without `&` or `;`, so a trailing `;` makes the lookup fail.
    EXPECT_FALSE(htmlNamedReference(u"nbsp;"));
    EXPECT_FALSE(htmlNamedReference(u"bogus"));
    EXPECT_FALSE(htmlNamedReference(u""));
    // Forty letters, longer than the longest name in the table above, must miss rather than match
    // a prefix.
    EXPECT_FALSE(htmlNamedReference(QString(40, u'a')));
}
