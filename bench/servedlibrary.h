#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <vector>

#include "model/feeditem.h"
#include "model/feedsmanager.h"
#include "model/inertfeedsession.h"
#include "model/libraryhelper.h"
#include "model/librarystorage.h"

// bench/feedserver.py in a process of its own, serving `count` feeds of 50 entries from
// `hosts` loopback hosts. The script is found beside this header through __FILE__, which
// the build may record relative to the build folder: run the benchmarks from there.
class FeedServerProcess {
  public:
    FeedServerProcess(int count, const QString& folder, int hosts = 1) {
        const QString script = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/feedserver.py";
        opml = folder + "/subscriptions.opml";
        curlConfig = folder + "/curl.txt";
        m_process.start("python3", {script, "--count", QString::number(count), "--entries", "50", "--opml",
                                    opml, "--curl", curlConfig, "--hosts", QString::number(hosts)});
        if (m_process.waitForReadyRead(60000))
            ready = m_process.readLine().startsWith("READY");
    }
    ~FeedServerProcess() {
        m_process.kill();
        m_process.waitForFinished();
    }
    // The feed addresses of the OPML file the server wrote.
    [[nodiscard]] std::vector<QUrl> feedUrls() const {
        std::vector<QUrl> urls;
        QFile file(opml);
        if (!file.open(QIODevice::ReadOnly))
            return urls;
        QXmlStreamReader reader(&file);
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"outline")
                urls.emplace_back(reader.attributes().value("xmlUrl").toString());
        }
        return urls;
    }
    bool ready = false;
    QString opml;
    QString curlConfig;

  private:
    QProcess m_process;
};

// A temporary folder with a feed server of `count` feeds and a saved library
// subscribed to every one of them (not ready when the server did not start or the
// library could not be saved).
struct ServedLibrary {
    explicit ServedLibrary(int count, int hosts = 1)
        : server(count, folder.path(), hosts), library(folder.path() + "/library") {
        if (!server.ready)
            return;
        // As the program does at start: saves write into the folders, never make them.
        model::createLibraryFolders(library);
        FeedsManager feeds;
        for (const QUrl& url : server.feedUrls())
            feeds.appendFeeds({FeedItem::create({}, url, 30, {}, {}, InertFeedSession::factory())});
        saved = LibraryStorage(library).save(feeds).ok();
    }
    QTemporaryDir folder;
    FeedServerProcess server;
    QString library;
    bool saved = false;
};
