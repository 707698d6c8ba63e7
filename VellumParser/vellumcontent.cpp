#include "VellumParser/vellumcontent.h"

#include <QStringView>
#include <zlib.h>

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

namespace {

// Shorter texts gain too little to be worth a stream of their own.
constexpr qsizetype minimumCompressedBytes = 512;

// zlib's fastest level: a library holds every subscription's contents at once, and
// they are read only when an article is shown.
std::optional<QByteArray> deflated(const QByteArray& utf8) {
    uLongf size = compressBound(uLong(utf8.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(utf8.constData()), uLong(utf8.size()), Z_BEST_SPEED) != Z_OK)
        return std::nullopt;
    // Kept only when it saves a quarter.
    if (qsizetype(size) > utf8.size() / 4 * 3)
        return std::nullopt;
    out.truncate(qsizetype(size));
    out.squeeze();
    return out;
}

QByteArray inflated(const QByteArray& deflated, qsizetype size) {
    QByteArray out(size, Qt::Uninitialized);
    uLongf outSize = uLongf(size);
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
                   reinterpret_cast<const Bytef*>(deflated.constData()), uLong(deflated.size())) != Z_OK ||
        qsizetype(outSize) != size)
        return {};
    return out;
}

} // namespace

QString VellumContent::content() const {
    if (m_inflatedSize > 0)
        return QString::fromUtf8(inflated(m_utf8, m_inflatedSize));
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
    m_inflatedSize = 0;
    if (text.isEmpty())
        return;
    // UTF-8 cannot carry an unpaired surrogate, which a stored article may hold, and
    // QString::fromUtf8 drops a leading byte order mark.
    if (text.front() != QChar(0xFEFF) && QStringView(text).isValidUtf16()) {
        QByteArray utf8 = text.toUtf8();
        if (utf8.size() < text.size() * qsizetype(sizeof(QChar))) {
            if (utf8.size() >= minimumCompressedBytes) {
                if (auto compressed = deflated(utf8)) {
                    m_inflatedSize = utf8.size();
                    m_utf8 = std::move(*compressed);
                    return;
                }
            }
            utf8.squeeze();
            m_utf8 = std::move(utf8);
            return;
        }
    }
    m_utf16 = text;
    m_utf16.squeeze();
}
