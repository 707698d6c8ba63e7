#include "VellumParser/compacturl.h"

CompactUrl::CompactUrl(const QUrl& url) {
    // An invalid URL has no text, and a few others read back as another URL.
    const QByteArray encoded = url.toEncoded();
    if (QUrl::fromEncoded(encoded) == url) {
        m_address = QByteArray(encoded.constData(), encoded.size());
        return;
    }
    m_address = url;
}

QUrl CompactUrl::url() const {
    if (const auto* encoded = std::get_if<QByteArray>(&m_address))
        return QUrl::fromEncoded(*encoded);
    return std::get<QUrl>(m_address);
}

bool CompactUrl::operator==(const CompactUrl& other) const {
    // Both read back from their texts: equal URLs have equal texts.
    const auto* mine = std::get_if<QByteArray>(&m_address);
    const auto* theirs = std::get_if<QByteArray>(&other.m_address);
    if (mine && theirs)
        return *mine == *theirs;
    return url() == other.url();
}
