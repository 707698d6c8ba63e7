/*
 * Turns fetched feed bytes into UTF-8 text plus the encoding its stored data should use.
 * decodeFeedBytes passes valid UTF-8 straight through. Otherwise it picks a decoder from, in order
 * of precedence, a byte-order mark, a Content-Type charset, the XML declaration and the zero-byte
 * layout of the first characters. Labels on the windows-1252 list, or no usable label at all, fall
 * through to the table-driven fromWindows1252 instead of a Qt decoder. Every non-UTF-8 path drops
 * U+0000 and re-encodes through compactUtf8.
 */
#include "VellumParser/feedtextdecoding.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace {

using Encoding = QStringConverter::Encoding;

// Returns the encoding of the first mark that prefixes the bytes, or nothing; bytes shorter than a
// mark simply fail startsWith.
std::optional<Encoding> encodingOfByteOrderMark(QByteArrayView bytes) {
    // The UTF-32 marks first: FF FE 00 00 also starts with the UTF-16LE mark.
    struct Mark {
        std::array<char, 4> bytes;
        qsizetype length;
        Encoding encoding;
    };
    static constexpr std::array<Mark, 5> marks{{
        {{'\x00', '\x00', '\xFE', '\xFF'}, 4, QStringConverter::Utf32BE},
        {{'\xFF', '\xFE', '\x00', '\x00'}, 4, QStringConverter::Utf32LE},
        {{'\xFE', '\xFF'}, 2, QStringConverter::Utf16BE},
        {{'\xFF', '\xFE'}, 2, QStringConverter::Utf16LE},
        {{'\xEF', '\xBB', '\xBF'}, 3, QStringConverter::Utf8},
    }};
    for (const Mark& mark : marks) {
        if (bytes.startsWith(QByteArrayView(mark.bytes.data(), mark.length)))
            return mark.encoding;
    }
    return std::nullopt;
}

// Strips only blanks and tabs from both ends by narrowing the view, so nothing is copied: "
// utf-8\t" becomes "utf-8".
QByteArrayView trimmed(QByteArrayView text) {
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

// Removes one pair of matching outer quotes, single or double; a lone quote or a mismatched pair
// is left as it is.
QByteArrayView unquoted(QByteArrayView value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

// "text/xml; charset=windows-1252" gives "windows-1252".
QByteArray charsetOfContentType(QByteArrayView contentType) {
    qsizetype start = contentType.indexOf(';');
    while (start >= 0) {
        // Each parameter runs from just after one ';' to the next ';' or the end; the first whose
        // trimmed name is charset, in any case, wins, and the loop ends once end is -1.
        const qsizetype end = contentType.indexOf(';', start + 1);
        const QByteArrayView parameter =
            trimmed(contentType.sliced(start + 1, (end < 0 ? contentType.size() : end) - start - 1));
        const qsizetype equals = parameter.indexOf('=');
        if (equals > 0 && trimmed(parameter.first(equals)).compare("charset", Qt::CaseInsensitive) == 0)
            return unquoted(trimmed(parameter.sliced(equals + 1))).toByteArray();
        start = end;
    }
    return {};
}

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
}

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The encoding pseudo-attribute of an ASCII-compatible XML declaration.
QByteArray encodingOfXmlDeclaration(QByteArrayView bytes) {
    if (!bytes.startsWith("<?xml"))
        return {};
    // The closing "?>" must appear within the first 1024 bytes, or no encoding is taken from the
    // declaration.
    const qsizetype end = bytes.first(std::min<qsizetype>(bytes.size(), 1024)).indexOf("?>");
    if (end < 0)
        return {};
    const QByteArrayView declaration = bytes.first(end);
    const qsizetype name = declaration.indexOf("encoding");
    if (name < 0)
        return {};
    // Walks past the eight letters of "encoding", optional white space, '=', more white space and
    // an opening quote, then name characters up to the same quote. For encoding = 'UTF-8' this
    // yields UTF-8; any other character before the quote gives nothing.
    qsizetype i = name + 8;
    while (i < declaration.size() && isXmlSpace(declaration[i]))
        ++i;
    if (i >= declaration.size() || declaration[i] != '=')
        return {};
    ++i;
    while (i < declaration.size() && isXmlSpace(declaration[i]))
        ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
        return {};
    const char quote = declaration[i++];
    const qsizetype valueStart = i;
    while (i < declaration.size() && isNameCharacter(declaration[i]))
        ++i;
    if (i >= declaration.size() || declaration[i] != quote)
        return {};
    return declaration.sliced(valueStart, i - valueStart).toByteArray();
}

// A document that starts with '<' or white space in UTF-16 or UTF-32 without a mark
// shows it by its zero bytes. Read any other way, the text would carry U+0000 and
// libxml2 would guess the encoding again on its own.
std::optional<Encoding> encodingOfLayout(QByteArrayView bytes) {
    // Four bytes are needed to tell the layouts apart; shorter bodies get no guess.
    if (bytes.size() < 4)
        return std::nullopt;
    const auto isStart = [](char c) { return c == '<' || isXmlSpace(c); };
    const char b0 = bytes[0], b1 = bytes[1], b2 = bytes[2], b3 = bytes[3];
    // "<\0\0\0" reads as UTF-32LE and "<\0x\0" as UTF-16LE; the UTF-16 tests need the second
    // character's byte to be non-zero, so they never match a UTF-32 layout.
    if (isStart(b0) && b1 == 0 && b2 == 0 && b3 == 0)
        return QStringConverter::Utf32LE;
    if (b0 == 0 && b1 == 0 && b2 == 0 && isStart(b3))
        return QStringConverter::Utf32BE;
    if (isStart(b0) && b1 == 0 && b2 != 0 && b3 == 0)
        return QStringConverter::Utf16LE;
    if (b0 == 0 && isStart(b1) && b2 == 0 && b3 != 0)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

std::optional<QStringDecoder> knownDecoder(const QByteArray& name) {
    if (name.isEmpty())
        return std::nullopt;
    // Stateless because the decoder reads one whole body at once; an empty or unknown name yields
    // no decoder, which the caller treats like no label.
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    return decoder;
}

// The labels browsers read as windows-1252: servers and feeds that say ISO-8859-1
// or ASCII (or nothing) mostly send windows-1252, whose quotes and dashes would
// otherwise become C1 control characters.
bool isWindows1252Label(const QByteArray& name) {
    static constexpr std::array<std::string_view, 17> labels{
        "ansi_x3.4-1968", "ascii",        "cp1252",   "cp819",      "csisolatin1",     "ibm819", "iso-8859-1",
        "iso-ir-100",     "iso8859-1",    "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1",     "latin1",
        "us-ascii",       "windows-1252", "x-cp1252"};
    const QByteArray lowered = name.trimmed().toLower();
    return std::find(labels.begin(), labels.end(), std::string_view(lowered.constData(), lowered.size())) !=
           labels.end();
}

// 0x80-0x9F in windows-1252; the five bytes it leaves undefined keep their C1 code
// point, as browsers read them.
constexpr std::array<char16_t, 32> windows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Maps each byte to exactly one UTF-16 unit, so the string is sized to the byte count up front and
// filled through a raw pointer; only 0x80-0x9F go through the table, at index byte minus 0x80.
QString fromWindows1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = byte >= 0x80 && byte <= 0x9F ? windows1252High[byte - 0x80] : char16_t(byte);
    }
    return text;
}

// Bytes that read alike in windows-1252 and Latin 1 can be stored in Latin 1 again.
bool readsAsLatin1(QByteArrayView bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte <= 0x9F)
            return false;
    }
    return true;
}

// Returns the input itself when it holds no NUL, so the common case copies nothing; the explicit
// length-1 view makes the replace target the zero byte.
QByteArray withoutNul(const QByteArray& utf8) {
    if (!utf8.contains('\0'))
        return utf8;
    QByteArray copy = utf8;
    copy.replace(QByteArrayView("\0", 1), QByteArrayView());
    return copy;
}

} // namespace

// Counts the exact UTF-8 length first: one byte below 0x80, two below 0x800, four for a valid
// surrogate pair (skipping its low half) and three otherwise, a lone surrogate included.
QByteArray compactUtf8(QStringView text) {
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            length += 1;
        } else if (c < 0x800) {
            length += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   QChar::isLowSurrogate(text[i + 1].unicode())) {
            length += 4;
            ++i;
        } else {
            length += 3;
        }
    }
    QByteArray utf8(length, Qt::Uninitialized);
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The encoder writes straight into the presized buffer and returns where it stopped;
    // truncating there keeps the size right should it write fewer bytes than counted.
    const char* end = encoder.appendToBuffer(utf8.data(), text);
    utf8.truncate(end - utf8.constData());
    return utf8;
}

DecodedFeedText decodeFeedBytes(const QByteArray& bytes, QByteArrayView contentType) {
    // Valid UTF-8 wins over any label or mark; only a leading UTF-8 mark is cut off, and NUL bytes
    // are dropped.
    if (QByteArrayView(bytes).isValidUtf8()) {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            return {withoutNul(bytes.sliced(3)), QStringConverter::Utf8};
        return {withoutNul(bytes), QStringConverter::Utf8};
    }
    std::optional<QStringDecoder> decoder;
    bool isWindows1252 = false;
    // The first label found decides; one the platform does not know counts as none.
    const auto tryLabel = [&](const QByteArray& name) {
        // Once a decoder or the windows-1252 choice exists, later labels are ignored, so a
        // byte-order mark found below outranks both the header and the declaration.
        if (decoder || isWindows1252)
            return;
        if (isWindows1252Label(name))
            isWindows1252 = true;
        else
            decoder = knownDecoder(name);
    };
    if (const auto marked = encodingOfByteOrderMark(bytes))
        decoder.emplace(*marked, QStringConverter::Flag::Stateless);
    tryLabel(charsetOfContentType(contentType));
    tryLabel(encodingOfXmlDeclaration(bytes));
    if (!decoder && !isWindows1252) {
        if (const auto laidOut = encodingOfLayout(bytes))
            decoder.emplace(*laidOut, QStringConverter::Flag::Stateless);
    }
    if (!decoder) {
        QString text = fromWindows1252(bytes);
        text.remove(QChar(u'\0'));
        const Encoding encoding = readsAsLatin1(bytes) ? QStringConverter::Latin1 : QStringConverter::Utf8;
        // Input that is empty, or holds only NULs, skips compactUtf8 and returns a null buffer.
        if (text.isEmpty())
            return {{}, encoding};
        return {compactUtf8(text), encoding};
    }
    // A decoder made by name may have no name of its own (Qt then gives null).
    const char* decoderName = decoder->name();
    // Only a decoder that names itself Latin 1 keeps Latin 1 as the stored encoding; every other
    // decoder, including a nameless one, gives UTF-8.
    const Encoding dataEncoding =
        decoderName && QStringConverter::encodingForName(decoderName) == QStringConverter::Latin1
            ? QStringConverter::Latin1
            : QStringConverter::Utf8;
    QString text = decoder->decode(bytes);
    text.remove(QChar(u'\0'));
    if (text.isEmpty())
        return {{}, dataEncoding};
    return {compactUtf8(text), dataEncoding};
}
