/*
 * Writes a library folder, loaded read-only, as one indented JSON document on standard output. The
 * document has a "feeds" tree of groups, subscriptions and separators and a "savedArticles" list.
 * runDump first checks the folder argument. It then captures the real standard output before
 * loading, so the model's own messages go to standard error and only the JSON reaches the captured
 * output. Finally it builds the JSON through treeJson, itemJson and articleJson and writes it in
 * one piece.
 */
#include "dumpcommand.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "loadedlibrary.h"
#include "model/feedgroup.h"
#include "model/feeditem.h"
#include "model/feedurl.h"
#include "model/uuidtext.h"

namespace {

// Gives JSON null when there is no data, so a missing image stays distinct from an empty one,
// which gives 0.
QJsonValue optionalSize(const std::optional<QByteArray>& bytes) {
    return bytes ? QJsonValue(static_cast<qint64>(bytes->size())) : QJsonValue();
}

QJsonObject itemJson(const FeedItem& item) {
    // Counts the state cache entries whose value is exactly 1. For cache values {1, 0, 1} this
    // gives stateCacheEntries 3 and stateCacheRead 2; the "files" object reports sizes only, never
    // contents.
    qint64 read = 0;
    const auto& cache = item.articleStateCache();
    for (auto it = cache.cbegin(); it != cache.cend(); ++it)
        read += it.value() == 1 ? 1 : 0;
    return QJsonObject{
        {"kind", "item"},
        {"name", item.name()},
        {"url", model::canonicalUrlText(item.vellumSession().url())},
        {"updateRate", item.updateRate()},
        {"username", item.username()},
        {"uuid", model::uuidText(item.uuid())},
        {"files", QJsonObject{{"dataBytes", static_cast<qint64>(item.storedText().size())},
                              {"stateCacheEntries", static_cast<qint64>(cache.size())},
                              {"stateCacheRead", read},
                              {"imageBytes", optionalSize(item.feedImageData())}}},
    };
}

// Recurses into each group's children. Each entry is tried first as a group, then as a
// subscription, and anything that is neither is written as a separator.
QJsonArray treeJson(const std::vector<FeedPtr>& feeds) {
    QJsonArray array;
    for (const FeedPtr& feed : feeds) {
        if (const auto group = std::dynamic_pointer_cast<FeedGroup>(feed))
            array.append(QJsonObject{
                {"kind", "group"}, {"name", group->name()}, {"children", treeJson(group->feeds())}});
        else if (const auto item = std::dynamic_pointer_cast<FeedItem>(feed))
            array.append(itemJson(*item));
        else
            array.append(QJsonObject{{"kind", "separator"}});
    }
    return array;
}

QJsonObject articleJson(const FeedItemArticle& article) {
    // Expects every saved article to carry an entry, because it is dereferenced without a check.
    const VellumEntry& entry = *article.entry();
    QJsonArray links;
    for (const auto& link : entry.links()) {
        links.append(QJsonObject{
            {"url", link->url() ? QJsonValue(model::canonicalUrlText(*link->url())) : QJsonValue()},
            {"relation", static_cast<int>(link->relation())}});
    }
    QJsonArray enclosures;
    for (const auto& enclosure : entry.enclosures()) {
        enclosures.append(QJsonObject{{"url", model::canonicalUrlText(enclosure->url())},
                                      {"length", enclosure->length()},
                                      {"kind", static_cast<int>(enclosure->kind())}});
    }
    QJsonObject object{
        {"id", entry.identifier()}, {"title", entry.title()}, {"links", links}, {"enclosures", enclosures}};
    // The "content" and "contentMIME" keys appear only for entries that have content.
    if (const auto& content = entry.content()) {
        object.insert("content", content->content());
        object.insert("contentMIME", static_cast<int>(content->mimeType()));
    }
    return object;
}

} // namespace

int runDump(const QStringList& arguments) {
    const auto folder = libraryFolderArgument(arguments, "usage: newsdrop-library dump DIR\n");
    if (!folder)
        return 2;
    QFile output;
    // Taken before the library loads, so the load's messages are already redirected to standard
    // error.
    if (!takeStandardOutput(output))
        return 1;
    LoadedLibrary library(*folder, LoadedLibrary::Access::readOnly);
    QJsonArray saved;
    for (const auto& article : library.savedArticlesManager.savedArticles())
        saved.append(articleJson(*article));
    const QJsonObject dump{{"feeds", treeJson(library.feedsManager.feeds())}, {"savedArticles", saved}};
    const QByteArray json = QJsonDocument(dump).toJson(QJsonDocument::Indented);
    // Exits 0 only when every byte was written and the flush succeeded; a short write gives 1.
    return output.write(json) == json.size() && output.flush() ? 0 : 1;
}
