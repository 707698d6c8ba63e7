#include "platform/iniwriter.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QMap>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace platform {

namespace {

bool isHexDigit(char16_t ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

QByteArray upperHex(uint value, int digits) {
    return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

// Letters, digits and "_-." stand as they are; "/" inside a section's key is written
// as a backslash; everything else as %XX or %UXXXX, per UTF-16 unit.
void appendEscapedKey(const QString& key, QByteArray& out) {
    for (const QChar qch : key) {
        const char16_t ch = qch.unicode();
        if (ch == '/')
            out += '\\';
        else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                 ch == '_' || ch == '-' || ch == '.')
            out += char(ch);
        else if (ch <= 0xFF)
            out += '%' + upperHex(ch, 2);
        else
            out += "%U" + upperHex(ch, 4);
    }
}

QString latin1Wrapped(const char* prefix, const QByteArray& bytes) {
    return QLatin1String(prefix) + QString::fromLatin1(bytes) + QLatin1Char(')');
}

QString valueText(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        return latin1Wrapped("@ByteArray(", value.toByteArray());
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: {
        const QString text = value.toString();
        // A leading "@" marks QSettings' typed values; a text's own is doubled.
        return text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text;
    }
    default: {
        const bool isDate = value.metaType().id() == QMetaType::QDateTime;
        QByteArray data;
        QDataStream stream(&data, QIODevice::WriteOnly);
        stream.setVersion(isDate ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
        stream << value;
        return latin1Wrapped(isDate ? "@DateTime(" : "@Variant(", data);
    }
    }
}

// Control characters, quotes and backslashes as C escapes; other characters as UTF-8,
// except inside QSettings' byte notations, whose characters stand for bytes and are
// written as \x escapes from 0x7F on. A hex escape runs on over every hex digit that
// follows it, so such a digit is escaped too.
void appendEscapedText(const QString& text, QByteArray& out) {
    const bool writesBytes = text.startsWith(QLatin1String("@ByteArray(")) ||
                             text.startsWith(QLatin1String("@Variant(")) ||
                             text.startsWith(QLatin1String("@DateTime("));
    const qsizetype start = out.size();
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    QString plainRun;
    auto flushRun = [&] {
        out += plainRun.toUtf8();
        plainRun.clear();
    };
    for (const QChar qch : text) {
        const char16_t ch = qch.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (escapeNextIfDigit && isHexDigit(ch)) {
            flushRun();
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        const char* escape = nullptr;
        switch (ch) {
        case '\0':
            escape = "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a':
            escape = "\\a";
            break;
        case '\b':
            escape = "\\b";
            break;
        case '\f':
            escape = "\\f";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '\t':
            escape = "\\t";
            break;
        case '\v':
            escape = "\\v";
            break;
        case '"':
            escape = "\\\"";
            break;
        case '\\':
            escape = "\\\\";
            break;
        default:
            break;
        }
        if (escape) {
            flushRun();
            out += escape;
        } else if (ch <= 0x1F || (ch >= 0x7F && writesBytes)) {
            flushRun();
            out += "\\x" + QByteArray::number(ch, 16);
            escapeNextIfDigit = true;
        } else {
            plainRun += qch;
        }
    }
    flushRun();
    // The reader drops spaces around an unquoted value and splits it at commas.
    if (needsQuotes || (out.size() > start && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

void appendValue(const QVariant& value, QByteArray& out) {
    const int type = value.metaType().id();
    // A one-element list is written as a variant, since its comma form would read
    // back as the element alone.
    const bool isList =
        type == QMetaType::QStringList || (type == QMetaType::QVariantList && value.toList().size() != 1);
    if (!isList) {
        appendEscapedText(valueText(value), out);
        return;
    }
    const QVariantList elements = value.toList();
    if (elements.isEmpty()) {
        out += "@Invalid()";
        return;
    }
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendEscapedText(valueText(elements.at(i)), out);
    }
}

} // namespace

QByteArray iniFileBytes(const QVariantMap& values) {
    // Sections in the order their first key comes, keys sorted within a section.
    std::vector<QString> sectionOrder;
    QMap<QString, QVariantMap> sections;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        const QString key = slash < 0 ? it.key() : it.key().mid(slash + 1);
        if (!sections.contains(section))
            sectionOrder.push_back(section);
        sections[section].insert(key, it.value());
    }
    // The unnamed section is written first, as "[General]".
    std::stable_partition(sectionOrder.begin(), sectionOrder.end(),
                          [](const QString& section) { return section.isEmpty(); });

    QByteArray out;
    for (const QString& section : sectionOrder) {
        if (!out.isEmpty())
            out += '\n';
        QByteArray name;
        appendEscapedKey(section, name);
        if (name.isEmpty())
            out += "[General]\n";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            out += "[%General]\n";
        else
            out += '[' + name + "]\n";
        const QVariantMap& keys = sections[section];
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            appendEscapedKey(it.key(), out);
            out += '=';
            appendValue(it.value(), out);
            out += '\n';
        }
    }
    return out;
}

} // namespace platform
