#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>

// Reads what BinaryWriter writes from bytes that may be anything. A read past the end
// or a value not in its one written form fails the reader for good: every later read
// gives zero or empty, so a caller checks ok() where a failure would cost it work
// (before making something) and once at the end.
class BinaryReader {
  public:
    explicit BinaryReader(QByteArrayView bytes)
        : m_position(bytes.data()), m_end(bytes.data() + bytes.size()) {}

    [[nodiscard]] bool ok() const { return !m_failed; }
    [[nodiscard]] bool atEnd() const { return m_position == m_end; }
    [[nodiscard]] qsizetype remaining() const { return m_end - m_position; }
    void fail();

    [[nodiscard]] quint8 byte();
    [[nodiscard]] bool boolean();
    [[nodiscard]] quint32 fixed32();
    [[nodiscard]] quint64 fixed64();
    [[nodiscard]] quint64 varint();
    [[nodiscard]] qint64 signedVarint();
    // A number of things that each take at least `minimumBytes`: fails when the bytes
    // left could not hold them, so a caller may reserve room for them.
    [[nodiscard]] std::size_t count(qsizetype minimumBytes);
    [[nodiscard]] QByteArray bytes();
    // Null, empty and other texts each read back as written.
    [[nodiscard]] QString string();
    // Bytes the caller looks at before it copies them; valid while the input is.
    [[nodiscard]] QByteArrayView view();

  private:
    // The next `size` bytes, or null after failing when fewer are left.
    const char* take(qsizetype size);

    const char* m_position;
    const char* m_end;
    bool m_failed = false;
};
