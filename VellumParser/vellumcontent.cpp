#include "VellumParser/vellumcontent.h"

#include "VellumParser/htmlentities.h"
#include "VellumParser/removinghtmltags.h"

std::optional<VellumContent::MIMEType> VellumContent::mimeTypeFromInt(qint64 value) {
    if (value < 0 || value > static_cast<qint64>(MIMEType::raw))
        return std::nullopt;
    return static_cast<MIMEType>(value);
}

VellumContent::VellumContent(MIMEType type, const QString& content)
    : m_type(type), m_content(decodeHTMLCharacterReferences(content)) {}

VellumContent::VellumContent(MIMEType type, QString&& content)
    : m_type(type), m_content(decodeHTMLCharacterReferences(std::move(content))) {}

QString VellumContent::plainText() const {
    return removingHTMLTags(m_content);
}
