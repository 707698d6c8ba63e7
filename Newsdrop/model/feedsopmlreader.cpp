#include "model/feedsopmlreader.h"

#include <QFile>

#include "model/feeditem.h"
#include "model/feedurl.h"
#include "model/opmltreebuilder.h"
#include "platform/console.h"
#include "platform/mainqueue.h"

namespace {

constexpr qint64 importedUpdateRate = 30;

void printFailure(const QString& description) {
    platform::printLine(QStringLiteral("Parsing of OPML file failed: ") + description);
}

// Adds one file's outlines to `builder`, or gives why it could not.
platform::Status readFile(const QUrl& url, OPMLTreeBuilder& builder) {
    if (!url.isLocalFile())
        return platform::Status::failure(QStringLiteral("%1 is no local file").arg(url.toDisplayString()));
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return platform::Status::failure(
            QStringLiteral("could not open %1: %2").arg(file.fileName(), file.errorString()));
    // Read one byte past the limit, so a file that grows or reports no size
    // (a pipe, a device) is caught as well.
    const QByteArray document = file.read(FeedsOPMLReader::maximumFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return platform::Status::failure(file.errorString());
    if (document.size() > FeedsOPMLReader::maximumFileSize)
        return platform::Status::failure(
            QStringLiteral("the file is larger than %1 MiB").arg(FeedsOPMLReader::maximumFileSize >> 20));
    return builder.addDocument(document);
}

} // namespace

std::shared_ptr<FeedsOPMLReader> FeedsOPMLReader::create(FeedSessionFactory sessionFactory) {
    return std::make_shared<FeedsOPMLReader>(Token{}, std::move(sessionFactory));
}

FeedsOPMLReader::FeedsOPMLReader(Token, FeedSessionFactory sessionFactory)
    : m_sessionFactory(std::move(sessionFactory)),
      m_containerFeedGroup(std::make_shared<FeedGroup>(QString())),
      m_queue(QStringLiteral("OPML import"), platform::SerialQueue::Priority::Utility) {}

void FeedsOPMLReader::read(const QList<QUrl>& urls, Completion completion) {
    platform::assertMainThread();
    m_completionHandler = std::move(completion);
    m_containerFeedGroup->removeAllChildren();
    m_queue.async([self = shared_from_this(), urls]() mutable {
        OPMLTreeBuilder builder(&model::normalizedFeedURL);
        QStringList failures;
        for (const QUrl& url : urls) {
            if (const auto read = readFile(url, builder); !read) {
                printFailure(read.error());
                failures.append(QStringLiteral("%1: %2").arg(url.fileName(), read.error()));
            }
        }
        auto entries = std::make_shared<std::vector<std::unique_ptr<OPMLOutline>>>(builder.takeEntries());
        // A replace with part of what the user chose would cost the library.
        if (!failures.isEmpty())
            entries->clear();
        // The reader moves on to the main thread, so its last reference (and with
        // it the container group and anything left in it) is dropped there.
        platform::dispatchToMain(
            [self = std::move(self), entries, failures] { self->deliver(*entries, failures); });
    });
}

FeedPtr FeedsOPMLReader::makeFeed(const OPMLOutline& outline) const {
    if (outline.kind == OPMLOutline::Kind::subscription)
        return FeedItem::create(outline.title, outline.feedURL, importedUpdateRate, QString(), QString(),
                                m_sessionFactory);
    auto group = std::make_shared<FeedGroup>(outline.title);
    for (const auto& child : outline.children)
        group->insertChild(makeFeed(*child), static_cast<qint64>(group->feeds().size()));
    return group;
}

void FeedsOPMLReader::deliver(const std::vector<std::unique_ptr<OPMLOutline>>& entries,
                              const QStringList& failures) {
    for (const auto& entry : entries)
        m_containerFeedGroup->insertChild(makeFeed(*entry),
                                          static_cast<qint64>(m_containerFeedGroup->feeds().size()));
    if (m_completionHandler)
        m_completionHandler(m_containerFeedGroup->feeds(), failures);
}
