// Article contents reach the tag stripper unchecked.
#include <QRegularExpression>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "VellumParser/removinghtmltags.h"

namespace {

// The stripper's rule written with the two regular expressions it replaces.
QString referenceStrip(const QString& text) {
    if (text.isEmpty())
        return text;
    QString working = text;
    working.remove(QRegularExpression("<[^/]*/>"));
    static const QRegularExpression pairs("((<[^>]*>)([^<]*)(<[^>]*>))");
    static const QRegularExpression nameEnd("[ >]");
    for (auto it = pairs.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        const QString firstTag = match.captured(2);
        const QString name = firstTag.mid(1).section(nameEnd, 0, 0);
        if (name == "head" || name == "script" || name == "style") {
            working.remove(match.captured(1));
        } else {
            working.remove(firstTag);
            working.remove(match.captured(4));
        }
    }
    return working;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString stripped = removingHTMLTags(text);
    if (stripped.size() > text.size())
        __builtin_trap();
    // The regular expressions backtrack on long inputs; compare on short ones.
    if (text.size() <= 512 && stripped != referenceStrip(text))
        __builtin_trap();
    return 0;
}
