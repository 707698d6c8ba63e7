#pragma once

#include <QUrl>
#include <memory>
#include <optional>

// An attached media file. Compared by identity.
class VellumEnclosure {
  public:
    enum class Kind { other = 0, audio = 1, video = 2, image = 3 };
    [[nodiscard]] static std::optional<Kind> kindFromInt(qint64 value);
    // "audio…" and "video…" (any case) give those kinds, anything else `other`.
    [[nodiscard]] static Kind kindFromMimeType(const QString& type);

    VellumEnclosure(QUrl url, qint64 length, Kind kind)
        : m_url(std::move(url)), m_length(length), m_kind(kind) {}

    [[nodiscard]] const QUrl& url() const { return m_url; }
    [[nodiscard]] qint64 length() const { return m_length; }
    [[nodiscard]] Kind kind() const { return m_kind; }

  private:
    QUrl m_url;
    qint64 m_length;
    Kind m_kind;
};

using VellumEnclosurePtr = std::shared_ptr<VellumEnclosure>;
