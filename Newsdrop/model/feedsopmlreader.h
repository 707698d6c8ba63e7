#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

#include "model/feed.h"
#include "model/feedgroup.h"
#include "model/feedsession.h"
#include "platform/serialqueue.h"

struct OPMLOutline;

// Imports OPML files: every feed outline becomes a FeedItem (updated every 30
// minutes, not yet started), every other outline a FeedGroup. The files are read
// one after the other on a utility-priority pool thread; the new entries are made
// on the main thread and handed over once, after the last file. An import is all or
// nothing: when a file cannot be read to its end, none of the files gives an entry.
// A caller makes a reader for each import and need not keep it: the running import
// keeps it alive until its completion has run.
class FeedsOPMLReader : public std::enable_shared_from_this<FeedsOPMLReader> {
    struct Token {};

  public:
    // The imported top-level entries, or, when a file failed, none and one line per
    // failed file ("<file name>: <reason>").
    using Completion = std::function<void(const std::vector<FeedPtr>& feeds, const QStringList& failures)>;

    // Files larger than this are refused as unreadable OPML.
    static constexpr qint64 maximumFileSize = 16 * 1024 * 1024;

    // `sessionFactory` makes the imported subscriptions' sessions; empty: real ones.
    [[nodiscard]] static std::shared_ptr<FeedsOPMLReader> create(FeedSessionFactory sessionFactory = {});
    FeedsOPMLReader(Token, FeedSessionFactory sessionFactory);

    // Main thread. Reads the local files `urls` in order and calls `completion` on
    // the main thread with the top-level entries of all of them, files in order; also
    // when a file failed. A file that cannot be read, is too large or is not
    // well-formed prints a line and fails the import.
    void read(const QList<QUrl>& urls, Completion completion);

    // The nameless group that holds the delivered entries until the reader goes.
    [[nodiscard]] const FeedGroupPtr& containerFeedGroup() const { return m_containerFeedGroup; }

  private:
    void deliver(const std::vector<std::unique_ptr<OPMLOutline>>& entries, const QStringList& failures);
    [[nodiscard]] FeedPtr makeFeed(const OPMLOutline& outline) const;

    FeedSessionFactory m_sessionFactory;
    Completion m_completionHandler;
    FeedGroupPtr m_containerFeedGroup;
    platform::SerialQueue m_queue;
};

using FeedsOPMLReaderPtr = std::shared_ptr<FeedsOPMLReader>;
