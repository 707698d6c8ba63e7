// OPML files come from anywhere: imports read them through the outline builder.
// A zero byte splits the input into two files of one import, so the state carried
// from one file to the next is exercised too. The same bytes, taken as UTF-16, are
// also a name that the export must write so that the import reads it back.
#include <QByteArrayView>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/feedsopmlwriter.h"
#include "model/feedurl.h"
#include "model/opmltreebuilder.h"

namespace {

// Every child must point back at the group that holds it.
void checkParents(const std::vector<std::unique_ptr<OPMLOutline>>& entries, const OPMLOutline* parent) {
    for (const auto& entry : entries) {
        if (entry->parent != parent)
            __builtin_trap();
        if (entry->kind == OPMLOutline::Kind::subscription &&
            (!entry->children.empty() || entry->feedURL.isEmpty()))
            __builtin_trap();
        checkParents(entry->children, entry.get());
    }
}

// The name as it must come back: without the characters XML 1.0 forbids.
QString xmlCharactersOf(const QString& name) {
    QString kept;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool isPair =
            QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        if (isPair) {
            kept += name.mid(i, 2);
            ++i;
        } else if (c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800) ||
                   (c >= 0xE000 && c <= 0xFFFD)) {
            kept += QChar(c);
        }
    }
    return kept;
}

void checkExportedNameReadsBack(const QString& name) {
    OPMLTreeBuilder builder(&model::normalizedFeedURL);
    const QString document = QStringLiteral("<opml><body><outline text=\"") + FeedsOPMLWriter::escaped(name) +
                             QStringLiteral("\"/></body></opml>");
    if (!builder.addDocument(document.toUtf8()))
        __builtin_trap();
    const auto entries = builder.takeEntries();
    if (entries.size() != 1 || entries[0]->title != xmlCharactersOf(name))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto* split = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    OPMLTreeBuilder builder(&model::normalizedFeedURL);
    if (split) {
        const auto first = static_cast<qsizetype>(split - data);
        (void)builder.addDocument(input.first(first));
        (void)builder.addDocument(input.sliced(first + 1));
    } else {
        (void)builder.addDocument(input);
    }
    checkParents(builder.takeEntries(), nullptr);
    checkExportedNameReadsBack(
        QString(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / sizeof(QChar))));
    return 0;
}
