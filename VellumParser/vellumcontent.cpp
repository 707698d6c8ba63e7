#include "VellumParser/vellumcontent.h"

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

void VellumContent::keep(const QString& text) {
    m_utf8.clear();
    m_utf16.clear();
    if (text.isEmpty())
        return;
    // UTF-8 cannot carry an unpaired surrogate, which a stored article may hold, and
    // QString::fromUtf8 drops a leading byte order mark.
    if (text.front() != QChar(0xFEFF) && QStringView(text).isValidUtf16()) {
        QByteArray utf8 = text.toUtf8();
        if (utf8.size() < text.size() * qsizetype(sizeof(QChar))) {
            utf8.squeeze();
            m_utf8 = std::move(utf8);
            return;
        }
    }
    m_utf16 = text;
    m_utf16.squeeze();
}
