#pragma once

#include <QString>
#include <memory>
#include <optional>

// A piece of text of an entry. Compared by identity.
class VellumContent {
  public:
    enum class MIMEType { plain = 0, raw = 1 };
    [[nodiscard]] static std::optional<MIMEType> mimeTypeFromInt(qint64 value);

    // Stores `content` with its HTML character references decoded.
    VellumContent(MIMEType type, const QString& content);
    // The same, decoding in the text's own buffer when nothing else shares it.
    VellumContent(MIMEType type, QString&& content);

    [[nodiscard]] MIMEType mimeType() const { return m_type; }
    [[nodiscard]] const QString& content() const { return m_content; }
    void setContent(const QString& content) { m_content = content; }
    // The content with its markup removed.
    [[nodiscard]] QString plainText() const;

  private:
    MIMEType m_type;
    QString m_content;
};

using VellumContentPtr = std::shared_ptr<VellumContent>;
