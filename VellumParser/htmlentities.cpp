/*
 * Decodes and encodes HTML character references in QStrings. The decode loop finds each '&' and
 * hands it to decodeNumeric or decodeNamed. These append the characters to an output string and
 * return the index after the reference. When nothing matched, they return the '&' position itself,
 * so the '&' is kept literally. Named lookups binary-search a generated, sorted table, and numeric
 * values pass through sanitizedCodePoint. The rvalue overload writes its results back into the
 * same buffer.
 */
#include "VellumParser/htmlentities.h"

#include <cstring>
#include <utility>

#include <algorithm>
#include <array>

#include "VellumParser/htmlentitytable.h"

namespace {

using htmlentities::NamedReference;

// Checked at compile time so that lower_bound in findNamedReference can rely on the order.
static_assert(std::is_sorted(htmlentities::namedReferences.begin(), htmlentities::namedReferences.end(),
                             [](const NamedReference& a, const NamedReference& b) {
                                 return a.name < b.name;
                             }),
              "the generated table must be sorted for the binary search");

constexpr char32_t replacementCharacter = 0xFFFD;

// Browsers read numeric references to the C1 range as Windows-1252, because
// that is what pages that write them mean.
constexpr std::array<char16_t, 32> windows1252C1{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Rejects names longer than any entry, or holding non-ASCII, before copying into the fixed stack
// buffer, which the length check keeps in bounds. lower_bound then needs an exact match, so a
// prefix of a longer name is not found.
const NamedReference* findNamedReference(QStringView name) {
    if (name.isEmpty() || static_cast<std::size_t>(name.size()) > htmlentities::longestName)
        return nullptr;
    char ascii[htmlentities::longestName];
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c > 0x7F)
            return nullptr;
        ascii[i] = static_cast<char>(c);
    }
    const std::string_view key(ascii, static_cast<std::size_t>(name.size()));
    const auto& table = htmlentities::namedReferences;
    const auto found =
        std::lower_bound(table.begin(), table.end(), key,
                         [](const NamedReference& entry, std::string_view k) { return entry.name < k; });
    if (found == table.end() || found->name != key)
        return nullptr;
    return &*found;
}

// Writes code points above U+FFFF as a surrogate pair and all others as one unit; U+1F600, for
// example, becomes two QChars.
void appendCodePoint(QString& out, char32_t codePoint) {
    if (QChar::requiresSurrogates(codePoint)) {
        out.append(QChar(QChar::highSurrogate(codePoint)));
        out.append(QChar(QChar::lowSurrogate(codePoint)));
    } else {
        out.append(QChar(static_cast<char16_t>(codePoint)));
    }
}

bool isAsciiAlphanumeric(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Values from 0x80 to 0x9F are looked up by value minus 0x80, so 0x85 reads entry 5 of the table.
char32_t sanitizedCodePoint(char32_t value) {
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return replacementCharacter;
    if (value >= 0x80 && value <= 0x9F)
        return windows1252C1[value - 0x80];
    return value;
}

// Decodes the numeric reference whose "&#" starts at `start`; returns the
// index after it, or `start` when there is none.
qsizetype decodeNumeric(const QString& text, qsizetype start, QString& out) {
    // Skips "&#" and an optional 'x' or 'X', then reads digits in base 16 or 10. A character that
    // hexValue rejects, or whose digit is too large for the base, ends the run, so "&#12a" reads
    // 12 and leaves the 'a'.
    qsizetype i = start + 2;
    const bool isHex = i < text.size() && (text[i] == u'x' || text[i] == u'X');
    if (isHex)
        ++i;
    const int base = isHex ? 16 : 10;
    const qsizetype digitsStart = i;
    char32_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0 || digit >= base)
            break;
        // Saturates above the Unicode range, which ends as U+FFFD anyway.
        value = std::min<char32_t>(value * base + static_cast<char32_t>(digit), 0x110000);
    }
    // "&#;" or "&#x" with no digits is not a reference, and the caller keeps the '&'.
    if (i == digitsStart)
        return start;
    if (i < text.size() && text[i] == u';')
        ++i;
    appendCodePoint(out, sanitizedCodePoint(value));
    return i;
}

// Takes the whole ASCII alphanumeric run after '&' as the name; a shorter known name at its start
// is not tried, so "&copy2" stays as written.
qsizetype decodeNamed(const QString& text, qsizetype start, QString& out) {
    qsizetype end = start + 1;
    while (end < text.size() && isAsciiAlphanumeric(text[end]))
        ++end;
    const NamedReference* reference =
        findNamedReference(QStringView(text).sliced(start + 1, end - start - 1));
    if (!reference)
        return start;
    const bool hasSemicolon = end < text.size() && text[end] == u';';
    // Without ';' only the legacy names count, and not where '=' follows:
    // "?a=1&copy=2" in a link is a query, not a copyright sign.
    if (!hasSemicolon && (!reference->legacy || (end < text.size() && text[end] == u'=')))
        return start;
    appendCodePoint(out, reference->first);
    if (reference->second != 0)
        appendCodePoint(out, reference->second);
    // The ';' is consumed only when present; a legacy name without it returns the index right
    // after its letters.
    return hasSemicolon ? end + 1 : end;
}

} // namespace

// Same lookup and code-point output as decodeNamed, without its legacy and ';' rules.
std::optional<QString> htmlNamedReference(QStringView name) {
    const NamedReference* reference = findNamedReference(name);
    if (!reference)
        return std::nullopt;
    QString characters;
    appendCodePoint(characters, reference->first);
    if (reference->second != 0)
        appendCodePoint(characters, reference->second);
    return characters;
}

QString decodeHTMLCharacterReferences(const QString& text) {
    qsizetype ampersand = text.indexOf(u'&');
    if (ampersand < 0)
        return text;
    QString out;
    out.reserve(text.size());
    // Index of the first character not yet copied to out. On an unmatched '&' it moves one past
    // it, so "&&amp;" gives "&&".
    qsizetype copied = 0;
    while (ampersand >= 0) {
        out.append(QStringView(text).sliced(copied, ampersand - copied));
        const bool isNumeric = ampersand + 1 < text.size() && text[ampersand + 1] == u'#';
        const qsizetype next =
            isNumeric ? decodeNumeric(text, ampersand, out) : decodeNamed(text, ampersand, out);
        if (next == ampersand) {
            out.append(u'&');
            copied = ampersand + 1;
        } else {
            copied = next;
        }
        ampersand = text.indexOf(u'&', copied);
    }
    out.append(QStringView(text).sliced(copied));
    // The reserve was for the worst case; a kept text holds only what it needs.
    out.squeeze();
    return out;
}

QString decodeHTMLCharacterReferences(QString&& text) {
    qsizetype ampersand = text.indexOf(u'&');
    // A shared buffer goes to the copying overload, so the in-place work only runs on a buffer
    // this call owns alone; text without '&' is returned untouched.
    if (ampersand < 0 || text.isDetached() == false)
        return ampersand < 0 ? std::move(text) : decodeHTMLCharacterReferences(std::as_const(text));
    QChar* data = text.data();
    QString reference;
    // write never passes read: decoded text goes to write while unread source lies at read or
    // beyond. So "a&amp;b" moves 'b' from index 6 to 2 and truncates to "a&b".
    qsizetype write = ampersand;
    qsizetype read = ampersand;
    while (ampersand >= 0) {
        // memmove rather than memcpy, because the kept run and its new place can overlap.
        std::memmove(data + write, data + read, static_cast<std::size_t>(ampersand - read) * sizeof(QChar));
        write += ampersand - read;
        reference.clear();
        const bool isNumeric = ampersand + 1 < text.size() && text[ampersand + 1] == u'#';
        const qsizetype next =
            isNumeric ? decodeNumeric(text, ampersand, reference) : decodeNamed(text, ampersand, reference);
        if (next == ampersand) {
            data[write++] = u'&';
            read = ampersand + 1;
        } else if (write + reference.size() <= next) {
            std::memcpy(data + write, reference.constData(),
                        static_cast<std::size_t>(reference.size()) * sizeof(QChar));
            write += reference.size();
            read = next;
        } else {
            // Not seen with HTML's references; kept correct all the same.
            QString rest = decodeHTMLCharacterReferences(QStringView(text).sliced(next).toString());
            text.truncate(write);
            text.append(reference).append(rest);
            return std::move(text);
        }
        ampersand = text.indexOf(u'&', read);
    }
    std::memmove(data + write, data + read, static_cast<std::size_t>(text.size() - read) * sizeof(QChar));
    write += text.size() - read;
    text.truncate(write);
    // Releases the capacity the shortened text no longer uses.
    text.squeeze();
    return std::move(text);
}

// The five special characters become named references, except '\'' which becomes a decimal one.
// Other ASCII stays, and everything else becomes an uppercase hex reference: U+00E9 gives
// "&#xE9;", and a surrogate pair gives one reference to the combined code point.
QString encodeHTMLCharacterReferences(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'&':
            out.append(u"&amp;");
            continue;
        case u'<':
            out.append(u"&lt;");
            continue;
        case u'>':
            out.append(u"&gt;");
            continue;
        case u'"':
            out.append(u"&quot;");
            continue;
        case u'\'':
            out.append(u"&#39;");
            continue;
        default:
            break;
        }
        if (c.unicode() < 0x80) {
            out.append(c);
            continue;
        }
        char32_t codePoint = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(c, text[i + 1]);
            ++i;
        } else if (c.isSurrogate()) {
            // A lone surrogate has no character to refer to.
            codePoint = replacementCharacter;
        }
        out.append(u"&#x");
        out.append(QString::number(static_cast<uint>(codePoint), 16).toUpper());
        out.append(u';');
    }
    return out;
}
