/*
 * Lower-cases an element name into a fixed 32-byte buffer, with a byte loop for ASCII names and
 * Qt's Unicode lower-casing for the rest. A null name, or a name or lowered form of 32 bytes or
 * more, leaves the length 0, so lower() is empty.
 */
#include "VellumParser/elementname.h"

#include <QByteArray>
#include <QString>
#include <cstring>

ElementName::ElementName(const unsigned char* name) {
    if (!name)
        return;
    const char* text = reinterpret_cast<const char*>(name);
    const std::size_t length = std::strlen(text);
    if (length >= m_buffer.size())
        return;
    bool isAscii = true;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = name[i];
        if (c >= 0x80) {
            isAscii = false;
            break;
        }
        m_buffer[i] = static_cast<char>((c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c);
    }
    if (isAscii) {
        m_length = length;
        return;
    }
    // Full Unicode lower-casing, where a few letters (the Kelvin sign) become ASCII.
    const QByteArray lowered = QString::fromUtf8(text, static_cast<qsizetype>(length)).toLower().toUtf8();
    // Lower-casing can change the byte length, so the bound is checked again.
    if (static_cast<std::size_t>(lowered.size()) >= m_buffer.size())
        return;
    std::memcpy(m_buffer.data(), lowered.constData(), static_cast<std::size_t>(lowered.size()));
    m_length = static_cast<std::size_t>(lowered.size());
}
