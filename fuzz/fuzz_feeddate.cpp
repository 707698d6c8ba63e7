// Every date text of every feed reaches the date readers unchecked; JSON Feed dates
// reach the internet date reader as raw bytes.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "VellumParser/feeddate.h"
#include "VellumParser/internetdatetime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto date = dateFromFeedString(text);
    if (date && (!date->isValid() || date->timeSpec() != Qt::UTC || text.isEmpty()))
        __builtin_trap();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const auto& other : {dateFromInternetDateTime(bytes), dateFromMessageDateTime(bytes)}) {
        if (other && (!other->isValid() || other->timeSpec() != Qt::UTC))
            __builtin_trap();
    }
    return 0;
}
