#pragma once

#include <QByteArray>
#include <QUrl>
#include <variant>

// A URL kept as its fully encoded text when it reads back from that text unchanged, which
// nearly every URL does, and whole otherwise. A QUrl holds each of its parts in a string
// of its own, several times the text's size, and a library keeps one or more per entry.
class CompactUrl {
  public:
    explicit CompactUrl(const QUrl& url);

    // Made at each call.
    [[nodiscard]] QUrl url() const;
    // Equal exactly when the URLs compare equal.
    [[nodiscard]] bool operator==(const CompactUrl& other) const;

  private:
    // The feed codec stores the text and gives it back without parsing it.
    friend struct VellumFeedCodecAccess;
    CompactUrl() = default;

    std::variant<QByteArray, QUrl> m_address;
};
