#include "importopmlcommand.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <cstdio>
#include <unistd.h>

#include "model/feedgroup.h"
#include "model/feeditem.h"
#include "model/feedsopmlreader.h"
#include "model/feedurl.h"

namespace {

QJsonArray treeJson(const std::vector<FeedPtr>& feeds) {
    QJsonArray array;
    for (const FeedPtr& feed : feeds) {
        QJsonObject object;
        object.insert(QStringLiteral("name"), feed->name());
        switch (feed->kind()) {
        case Feed::Kind::group:
            object.insert(QStringLiteral("kind"), QStringLiteral("group"));
            object.insert(QStringLiteral("children"), treeJson(static_cast<const FeedGroup&>(*feed).feeds()));
            break;
        case Feed::Kind::item: {
            const auto& item = static_cast<const FeedItem&>(*feed);
            object.insert(QStringLiteral("kind"), QStringLiteral("item"));
            object.insert(QStringLiteral("url"), model::canonicalUrlText(item.vellumSession().url()));
            object.insert(QStringLiteral("updateRate"), item.updateRate());
            break;
        }
        case Feed::Kind::separator:
            object.insert(QStringLiteral("kind"), QStringLiteral("separator"));
            break;
        }
        array.append(object);
    }
    return array;
}

} // namespace

int runImportOPML(const QStringList& arguments) {
    if (arguments.isEmpty()) {
        std::fputs("usage: newsdrop-library import-opml FILE...\n", stderr);
        return 2;
    }
    QList<QUrl> urls;
    for (const QString& path : arguments)
        urls.append(QUrl::fromLocalFile(path));

    // Keep standard output for the JSON alone: the model prints its messages there.
    std::fflush(stdout);
    QFile json;
    if (!json.open(::dup(STDOUT_FILENO), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) ||
        ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("newsdrop-library");
        return 1;
    }

    QEventLoop loop;
    std::vector<FeedPtr> imported;
    FeedsOPMLReader::create()->read(urls, [&](const std::vector<FeedPtr>& feeds) {
        imported = feeds;
        loop.quit();
    });
    loop.exec();
    json.write(QJsonDocument(treeJson(imported)).toJson(QJsonDocument::Indented));
    return 0;
}
