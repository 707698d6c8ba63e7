// Link texts and href values of feeds and pages reach sanitizedURL unchecked.
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>

#include "VellumParser/sanitizedurl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks a base, so both paths run without flooding stdout.
    const bool withBase = data[0] & 1;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const auto url = sanitizedURL(text, withBase ? std::optional<QUrl>(QUrl("https://example.com/a/b?q=1"))
                                                 : std::optional<QUrl>());
    if (url && !url->isValid())
        __builtin_trap();
    return 0;
}
