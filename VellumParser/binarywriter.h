#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <utility>

// Little-endian fixed numbers, base-128 varints (zigzag for signed ones), and byte
// strings and texts after their length, each in the one form BinaryReader accepts.
class BinaryWriter {
  public:
    // Writes after `start`.
    explicit BinaryWriter(QByteArray start = {}) : m_bytes(std::move(start)) {}
    void byte(quint8 value) { m_bytes.append(static_cast<char>(value)); }
    void boolean(bool value) { byte(value ? 1 : 0); }
    void fixed32(quint32 value);
    void fixed64(quint64 value);
    void varint(quint64 value);
    void signedVarint(qint64 value);
    void bytes(QByteArrayView bytes);
    // UTF-16 code units as they are: a reader copies them without decoding.
    void string(const QString& text);

    [[nodiscard]] QByteArray take() { return std::move(m_bytes); }

  private:
    QByteArray m_bytes;
};
