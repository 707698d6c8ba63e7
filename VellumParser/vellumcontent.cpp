#include "VellumParser/vellumcontent.h"

#include <QStringEncoder>
#include <QStringView>

#include "VellumParser/htmlentities.h"
#include "VellumParser/removinghtmltags.h"

std::optional<VellumContent::MIMEType> VellumContent::mimeTypeFromInt(qint64 value) {
    if (value < 0 || value > static_cast<qint64>(MIMEType::raw))
        return std::nullopt;
    return static_cast<MIMEType>(value);
}

VellumContent::VellumContent(MIMEType type, const QString& content) : m_type(type) {
    keep(decodeHTMLCharacterReferences(content));
}

VellumContent::VellumContent(MIMEType type, QString&& content) : m_type(type) {
    keep(decodeHTMLCharacterReferences(std::move(content)));
}

QString VellumContent::content() const {
    return m_utf8.isEmpty() ? m_utf16 : QString::fromUtf8(m_utf8);
}

QString VellumContent::plainText() const {
    return removingHTMLTags(content());
}

qsizetype VellumContent::keptBytes() const {
    return m_utf8.capacity() + m_utf16.capacity() * qsizetype(sizeof(QChar));
}

namespace {

// The bytes UTF-8 takes for `text`; none when it holds an unpaired surrogate, which
// UTF-8 cannot carry.
std::optional<qsizetype> utf8Size(QStringView text) {
    qsizetype size = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            size += 1;
        } else if (unit < 0x800) {
            size += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            size += 4;
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            return std::nullopt;
        } else {
            size += 3;
        }
    }
    return size;
}

} // namespace

void VellumContent::keep(const QString& text) {
    m_utf8.clear();
    m_utf16.clear();
    if (text.isEmpty())
        return;
    // QString::fromUtf8 drops a leading byte order mark. Written into a buffer of its
    // size: a contents' worst-case buffer, shrunk afterwards, made the parse threads'
    // heaps grow at nearly every article.
    if (text.front() != QChar(0xFEFF)) {
        const std::optional<qsizetype> size = utf8Size(text);
        if (size && *size < text.size() * qsizetype(sizeof(QChar))) {
            QByteArray utf8(*size, Qt::Uninitialized);
            QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            char* end = encoder.appendToBuffer(utf8.data(), text);
            Q_ASSERT(end == utf8.data() + utf8.size());
            m_utf8 = std::move(utf8);
            return;
        }
    }
    m_utf16 = text;
    m_utf16.squeeze();
}
