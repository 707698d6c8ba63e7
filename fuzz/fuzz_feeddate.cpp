// Every date text of every feed reaches the date reader unchecked.
#include <QString>

#include <cstddef>
#include <cstdint>

#include "VellumParser/feeddate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto date = dateFromFeedString(text);
    if (date && (!date->isValid() || date->timeSpec() != Qt::UTC || text.isEmpty()))
        __builtin_trap();
    return 0;
}
