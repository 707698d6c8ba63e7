// OPML files come from anywhere: imports read them through the outline builder.
// A zero byte splits the input into two files of one import, so the state carried
// from one file to the next is exercised too.
#include <QByteArrayView>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/opmltreebuilder.h"

namespace {

std::optional<QUrl> anyValidAddress(const QString& text) {
    QUrl url(text);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}

// Every child must point back at the group that holds it.
void checkParents(const std::vector<std::unique_ptr<OPMLOutline>>& entries, const OPMLOutline* parent) {
    for (const auto& entry : entries) {
        if (entry->parent != parent)
            __builtin_trap();
        if (entry->kind == OPMLOutline::Kind::subscription && (!entry->children.empty() || entry->feedURL.isEmpty()))
            __builtin_trap();
        checkParents(entry->children, entry.get());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto* split = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    OPMLTreeBuilder builder(anyValidAddress);
    if (split) {
        const auto first = static_cast<qsizetype>(split - data);
        (void)builder.addDocument(input.first(first));
        (void)builder.addDocument(input.sliced(first + 1));
    } else {
        (void)builder.addDocument(input);
    }
    checkParents(builder.takeEntries(), nullptr);
    return 0;
}
