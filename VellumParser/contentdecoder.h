#pragma once

#include <QByteArray>
#include <memory>

struct z_stream_s;

// Undoes a response's Content-Encoding as the bytes arrive. Transfers decode by hand
// instead of letting Qt do it, because Qt hands on whatever a stream cut short
// decoded to as if it were the whole body.
class ContentDecoder {
  public:
    // `contentEncoding` as the header says it; empty and "identity" pass bytes through.
    explicit ContentDecoder(const QByteArray& contentEncoding);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Appends what `bytes` decode to onto `out`, never letting it grow past
    // `limit` (it then reports exceedsLimit). False once the stream is corrupt.
    bool decode(const QByteArray& bytes, QByteArray& out, qsizetype limit);
    // False when the stream stopped before its end: the body is incomplete.
    [[nodiscard]] bool finish() const;
    [[nodiscard]] bool exceedsLimit() const { return m_exceedsLimit; }
    [[nodiscard]] bool isSupported() const { return m_kind != Kind::unsupported; }
    [[nodiscard]] bool isIdentity() const { return m_kind == Kind::identity; }

  private:
    enum class Kind { identity, gzip, deflate, unsupported };
    bool inflateInto(const QByteArray& bytes, QByteArray& out, qsizetype limit);
    bool restartAsRawDeflate(const QByteArray& bytes, QByteArray& out, qsizetype limit);

    Kind m_kind;
    std::unique_ptr<z_stream_s> m_stream;
    bool m_isOpen = false;
    bool m_hasEnded = false;
    bool m_hasOutput = false;
    bool m_sawInput = false;
    bool m_isFailed = false;
    bool m_exceedsLimit = false;
};
