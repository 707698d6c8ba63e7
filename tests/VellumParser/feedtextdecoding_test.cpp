/*
 * Checks `decodeFeedBytes` from fetched bytes through to a parsed RSS title. A table of byte
 * shapes and content types is decoded, then read by `feeddump::parseText`. The title and the
 * encoding the text is stored in are compared with each row. Separate tests cover four things:
 * UTF-8 input keeping its buffer, empty input, the size of `compactUtf8`'s result, and parsing
 * that writes nothing to standard error.
 */
#include <gtest/gtest.h>

#include <QStringEncoder>
#include <unistd.h>

#include "VellumParser/feedtextdecoding.h"
#include "feeddump.h"
#include "support/stdoutcapture.h"

namespace {

// The declaration is prepended and the title bytes are spliced in raw, so the title reaches the
// decoder in whatever encoding the row chose; passing `{}` as the declaration leaves the document
// undeclared.
QByteArray rssWithTitle(const QByteArray& declaration, const QByteArray& titleBytes) {
    return declaration + "<rss version=\"2.0\"><channel><title>" + titleBytes +
           "</title><item><title>i</title></item></channel></rss>";
}

// The name goes in verbatim, so rows can declare names that no codec knows.
QByteArray declaring(const char* encoding) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>";
}

// The whole document in one of Qt's Unicode encodings, with or without its mark.
QByteArray unicodeDocument(QStringConverter::Encoding encoding, const QString& title, bool withMark) {
    // Builds the whole document as text and then encodes all of it, markup included, so the
    // decoder must recognise the encoding from the bytes alone.
    const QString text = QStringLiteral("<rss version=\"2.0\"><channel><title>") + title +
                         QStringLiteral("</title><item><title>i</title></item></channel></rss>");
    // `WriteBom` puts the byte order mark first; `Default` leaves it out, which the WithoutMark
    // rows rely on.
    QStringEncoder encoder(encoding,
                           withMark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

// Mixes a Latin-1 letter, a code point above U+FFFF (a surrogate pair in UTF-16) and CJK letters,
// so each Unicode encoding meets one-, multi-byte and astral forms.
const QString zoe = QStringLiteral("Zo\u00eb \U0001F600 \u65e5\u672c");
const QString quotedCafe = QStringLiteral("\u201cquoted\u201d caf\u00e9");
// Raw single-byte title that rows using it expect to read back as `quotedCafe`.
const QByteArray windows1252 = "\x93quoted\x94 caf\xE9";

// One table row: `bytes` are the fetched body, an empty `contentType` means no header, and
// `dataEncoding` is the encoding `decodeFeedBytes` must report for the stored text.
struct DecodingCase {
    const char* name;
    QByteArray bytes;
    QByteArray contentType;
    QString title;
    QStringConverter::Encoding dataEncoding;
};

// gtest finds this overload by argument-dependent lookup, so a failing row prints its name instead
// of a dump of its fields.
void PrintTo(const DecodingCase& row, std::ostream* out) {
    *out << row.name;
}

const auto utf8 = QStringConverter::Utf8;
const auto latin1 = QStringConverter::Latin1;

// Real-world shapes of declared and undeclared encodings, read the whole way from
// the fetched bytes to the reader's title.
const DecodingCase decodingCases[] = {
    {"Utf8FirstWhateverIsDeclared", rssWithTitle(declaring("windows-1252"), zoe.toUtf8()),
     "text/xml; charset=koi8-r", zoe, utf8},
    {"Windows1252ByContentType", rssWithTitle({}, windows1252), "text/xml; charset=windows-1252", quotedCafe,
     utf8},
    {"Windows1252ByDeclaration", rssWithTitle(declaring("windows-1252"), windows1252), {}, quotedCafe, utf8},
    {"ContentTypeBeforeDeclaration", rssWithTitle(declaring("windows-1252"), "\xF0\xD2\xC9\xD7\xC5\xD4"),
     "application/rss+xml; charset=\"KOI8-R\"", QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442"), utf8},
    {"UnknownContentTypeLeavesTheDeclaration", rssWithTitle(declaring("koi8-r"), "\xF0\xD2\xC9\xD7\xC5\xD4"),
     "text/xml; charset=no-such-encoding", QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442"), utf8},
    {"ShiftJis",
     rssWithTitle(declaring("Shift_JIS"), "\x93\xFA\x96\x7B\x8C\xEA"),
     {},
     QStringLiteral("\u65e5\u672c\u8a9e"),
     utf8},
    {"EucKr",
     rssWithTitle(declaring("EUC-KR"), "\xC7\xD1\xB1\xB9\xBE\xEE"),
     {},
     QStringLiteral("\ud55c\uad6d\uc5b4"),
     utf8},
    {"Utf16LeWithMark", unicodeDocument(QStringConverter::Utf16LE, zoe, true), {}, zoe, utf8},
    {"Utf16BeWithMark", unicodeDocument(QStringConverter::Utf16BE, zoe, true), {}, zoe, utf8},
    {"Utf32LeWithMark", unicodeDocument(QStringConverter::Utf32LE, zoe, true), {}, zoe, utf8},
    {"Utf32BeWithMark", unicodeDocument(QStringConverter::Utf32BE, zoe, true), {}, zoe, utf8},
    {"Utf16LeWithoutMark", unicodeDocument(QStringConverter::Utf16LE, zoe, false), {}, zoe, utf8},
    {"Utf16BeWithoutMark", unicodeDocument(QStringConverter::Utf16BE, zoe, false), {}, zoe, utf8},
    {"Utf32LeWithoutMark", unicodeDocument(QStringConverter::Utf32LE, zoe, false), {}, zoe, utf8},
    {"Utf8DeclaredOverInvalidBytes",
     rssWithTitle(declaring("UTF-8"), "caf\xE9"),
     {},
     QStringLiteral("caf\ufffd"),
     utf8},
    {"Utf8MarkOverInvalidBytes",
     "\xEF\xBB\xBF" + rssWithTitle({}, "caf\xE9"),
     {},
     QStringLiteral("caf\ufffd"),
     utf8},
    {"Latin1Declared",
     rssWithTitle(declaring("ISO-8859-1"), "caf\xE9"),
     {},
     QStringLiteral("caf\u00e9"),
     latin1},
    {"UnknownNameIsLatin1",
     rssWithTitle(declaring("x-no-such-encoding"), "caf\xE9"),
     {},
     QStringLiteral("caf\u00e9"),
     latin1},
    {"NothingNamedIsLatin1", rssWithTitle({}, "caf\xE9"), {}, QStringLiteral("caf\u00e9"), latin1},
    // Windows-1252 quotes and dashes under a Latin 1 or ASCII label, or none, read as
    // browsers read them; the text is then stored as UTF-8, which holds them.
    {"Windows1252UnderLatin1Declaration",
     rssWithTitle(declaring("ISO-8859-1"), windows1252),
     {},
     quotedCafe,
     utf8},
    {"Windows1252UnderLatin1ContentType", rssWithTitle({}, windows1252), "text/xml; charset=iso-8859-1",
     quotedCafe, utf8},
    {"Windows1252UnderAsciiLabel",
     rssWithTitle(declaring("US-ASCII"), "\x96 dash \x85"),
     {},
     QStringLiteral("\u2013 dash \u2026"),
     utf8},
    {"Windows1252WithoutLabel", rssWithTitle({}, windows1252), {}, quotedCafe, utf8},
    {"Windows1252UndefinedBytesKeepTheirCodePoints",
     rssWithTitle({}, "a\x81\x8D\x8F\x90\x9D\x80"),
     {},
     QStringLiteral("a\u0081\u008d\u008f\u0090\u009d\u20ac"),
     utf8},
    {"ZeroBytesDropped", rssWithTitle({}, QByteArray("a\0b", 3)), {}, QStringLiteral("ab"), utf8},
};

class DecodingTable : public ::testing::TestWithParam<DecodingCase> {};

// Decodes, checks the stored text, then parses it, so a wrong guess shows up either as the wrong
// encoding or as the wrong title.
TEST_P(DecodingTable, ReadsTheTitleAndStoresDataInTheRightEncoding) {
    const DecodingCase& row = GetParam();
    const DecodedFeedText decoded = decodeFeedBytes(row.bytes, row.contentType);
    // No row may leave a NUL in the text, including the ZeroBytesDropped row, whose input holds
    // one.
    EXPECT_FALSE(decoded.utf8.contains('\0'));
    EXPECT_EQ(decoded.encoding, row.dataEncoding);
    const feeddump::ParseOutcome outcome = feeddump::parseText(decoded);
    // The streamed message is evaluated only when the assertion fails, so `outcome.error` is
    // dereferenced only when it is set; the ASSERT also stops the test before `outcome.feed` is
    // used.
    ASSERT_FALSE(outcome.error) << outcome.error->toStdString();
    ASSERT_EQ(outcome.kind, VellumFeedKind::rss);
    EXPECT_EQ(outcome.feed->title(), row.title);
}

// Each row's name becomes its test name, so names must stay unique and contain only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Encodings, DecodingTable, ::testing::ValuesIn(decodingCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Fetched UTF-8 reaches the readers as it came: no copy of a large body.
TEST(FeedTextDecoding, Utf8BytesAreSharedNotCopied) {
    const QByteArray bytes = rssWithTitle({}, zoe.toUtf8());
    const DecodedFeedText decoded = decodeFeedBytes(bytes);
    // Equal data pointers show that `decoded.utf8` shares the fetched buffer rather than holding a
    // copy.
    EXPECT_EQ(decoded.utf8.constData(), bytes.constData());
}

TEST(FeedTextDecoding, EmptyBytesGiveNoText) {
    EXPECT_TRUE(decodeFeedBytes({}).utf8.isEmpty());
    // Two NUL bytes count as nothing, matching the rule that zero bytes are dropped.
    EXPECT_TRUE(decodeFeedBytes(QByteArray("\0\0", 2)).utf8.isEmpty());
}

TEST(FeedTextDecoding, CompactUtf8FitsExactly) {
    // A lone high surrogate cannot be written as UTF-8; the expectation is that it comes back as
    // U+FFFD while the text around it survives.
    const QString text = zoe + QChar(0xD800) + QStringLiteral("end");
    const QByteArray compact = compactUtf8(text);
    EXPECT_EQ(QString::fromUtf8(compact), zoe + QChar(0xFFFD) + QStringLiteral("end"));
    // Allows at most two spare bytes of capacity, so the result must not keep the slack of a
    // growing buffer.
    EXPECT_LE(compact.capacity(), compact.size() + 2);
}

// Documents libxml2 would have converted on its own (UTF-32 with an invalid unit)
// print nothing to standard error.
TEST(FeedTextDecoding, NothingReachesStandardError) {
    QByteArray broken = unicodeDocument(QStringConverter::Utf32LE, QStringLiteral("ab"), false);
    // Puts four bytes before the first code unit of `a`; read little-endian they are 0x110000, one
    // past the largest code point.
    broken.insert(broken.indexOf(QByteArray("a\0\0\0", 4)), QByteArray("\x00\x00\x11\x00", 4));
    // The third input is the start of an XML declaration in UTF-32LE, 20 bytes with nothing after
    // it.
    const QByteArray inputs[] = {broken,
                                 unicodeDocument(QStringConverter::Utf32BE, QStringLiteral("x"), false),
                                 QByteArray("<\0\0\0?\0\0\0x\0\0\0m\0\0\0l\0\0\0", 20)};
    // Captures file descriptor 2 only for the parses below, so anything libxml2 or the decoder
    // prints there is caught.
    testsupport::StdoutCapture errors(STDERR_FILENO);
    for (const QByteArray& input : inputs)
        (void)feeddump::parseText(decodeFeedBytes(input));
    EXPECT_EQ(errors.text(), QString());
}

} // namespace
