#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

// A piece of text of an entry. Compared by identity.
//
// Kept as UTF-8 packed (`packedtext`) or plain, whichever is smaller than UTF-16, when
// UTF-8 gives the same text back (no unpaired surrogates), else as the UTF-16 text: a
// library holds every article's contents at once, and they are read only when shown.
class VellumContent {
  public:
    enum class MIMEType { plain = 0, raw = 1 };
    [[nodiscard]] static std::optional<MIMEType> mimeTypeFromInt(qint64 value);

    // Stores `content` with its HTML character references decoded.
    VellumContent(MIMEType type, const QString& content);
    // The same, decoding in the text's own buffer when nothing else shares it.
    VellumContent(MIMEType type, QString&& content);

    [[nodiscard]] MIMEType mimeType() const { return m_type; }
    // Made from the kept form at each call: hold on to the result, not the content.
    [[nodiscard]] QString content() const;
    void setContent(const QString& content) { keep(content); }
    [[nodiscard]] bool isEmpty() const { return m_utf8.isEmpty() && m_utf16.isEmpty(); }
    // The content with its markup removed.
    [[nodiscard]] QString plainText() const;
    // The heap bytes the kept text takes.
    [[nodiscard]] qsizetype keptBytes() const;

  private:
    // The feed codec restores the kept form as it was, decoded and chosen once.
    friend struct VellumFeedCodecAccess;
    explicit VellumContent(MIMEType type) : m_type(type) {}

    void keep(const QString& text);

    MIMEType m_type;
    bool m_isPacked = false;
    // At most one of the two holds the text; m_utf8 is packed when m_isPacked.
    QByteArray m_utf8;
    QString m_utf16;
};

using VellumContentPtr = std::shared_ptr<VellumContent>;
