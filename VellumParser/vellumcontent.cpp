#include "VellumParser/vellumcontent.h"

#include <QStringView>

#include "VellumParser/htmlentities.h"
#include "VellumParser/packedtext.h"
#include "VellumParser/removinghtmltags.h"

namespace {

// Below this the packed form's own bytes take most of what packing saves.
constexpr qsizetype minimumPackedBytes = 128;

} // namespace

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
    if (m_utf8.isEmpty())
        return m_utf16;
    if (!m_isPacked)
        return QString::fromUtf8(m_utf8);
    // A packed text read from a damaged file shows as no text rather than a part of one.
    const std::optional<QByteArray> text = packedtext::unpack(m_utf8);
    return text ? QString::fromUtf8(*text) : QString();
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
    m_isPacked = false;
    if (text.isEmpty())
        return;
    // UTF-8 cannot carry an unpaired surrogate, which a stored article may hold, and
    // QString::fromUtf8 drops a leading byte order mark.
    if (text.front() != QChar(0xFEFF) && QStringView(text).isValidUtf16()) {
        QByteArray utf8 = text.toUtf8();
        const qsizetype utf16Bytes = text.size() * qsizetype(sizeof(QChar));
        if (utf8.size() >= minimumPackedBytes) {
            if (std::optional<QByteArray> packed = packedtext::pack(utf8);
                packed && packed->size() < utf16Bytes) {
                m_utf8 = std::move(*packed);
                m_isPacked = true;
                return;
            }
        }
        if (utf8.size() < utf16Bytes) {
            utf8.squeeze();
            m_utf8 = std::move(utf8);
            return;
        }
    }
    m_utf16 = text;
    m_utf16.squeeze();
}
