#pragma once

#include <QUrl>
#include <memory>
#include <optional>
#include <utility>

#include "VellumParser/compacturl.h"

// An attached media file. Compared by identity.
class VellumEnclosure {
  public:
    enum class Kind { other = 0, audio = 1, video = 2, image = 3 };
    [[nodiscard]] static std::optional<Kind> kindFromInt(qint64 value);
    // "audio…" and "video…" (any case) give those kinds, anything else `other`.
    [[nodiscard]] static Kind kindFromMimeType(const QString& type);

    VellumEnclosure(const QUrl& url, qint64 length, Kind kind) : m_url(url), m_length(length), m_kind(kind) {}

    // Made at each call: the enclosure keeps it compact.
    [[nodiscard]] QUrl url() const { return m_url.url(); }
    [[nodiscard]] qint64 length() const { return m_length; }
    [[nodiscard]] Kind kind() const { return m_kind; }

  private:
    // The feed codec restores the URL without parsing it.
    friend struct VellumFeedCodecAccess;
    VellumEnclosure(CompactUrl url, qint64 length, Kind kind)
        : m_url(std::move(url)), m_length(length), m_kind(kind) {}

    CompactUrl m_url;
    qint64 m_length;
    Kind m_kind;
};

using VellumEnclosurePtr = std::shared_ptr<VellumEnclosure>;
