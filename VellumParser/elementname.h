#pragma once

#include <array>
#include <string_view>

// An XML element name, lower-cased, as written (prefix included), without
// allocating for the usual short ASCII names. Names that cannot be one of the
// readers' element names (too long) read as empty.
class ElementName {
  public:
    explicit ElementName(const unsigned char* name);

    [[nodiscard]] std::string_view lower() const { return {m_buffer.data(), m_length}; }

  private:
    std::array<char, 32> m_buffer{};
    std::size_t m_length = 0;
};
