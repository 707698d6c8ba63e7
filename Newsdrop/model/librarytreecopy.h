#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "model/feed.h"
#include "platform/archive/plisterror.h"

// The library tree as "Feeds.newsdrop" records it (group names and order, each
// subscription's stored fields, separators), copied as plain values on the main thread
// so that a save can compare and archive it on another thread. Made on the main
// thread; after that any one thread may use it.
class LibraryTreeCopy {
  public:
    explicit LibraryTreeCopy(const std::vector<FeedPtr>& feeds);
    ~LibraryTreeCopy();
    LibraryTreeCopy(const LibraryTreeCopy&) = delete;
    LibraryTreeCopy& operator=(const LibraryTreeCopy&) = delete;

    // Every field the archive holds, in archive order, each with its length: equal
    // texts archive to equal bytes, and the text costs a tenth of the archive.
    [[nodiscard]] QString fields() const;
    // The archive of the copied list as the children of a group named `rootName`.
    [[nodiscard]] platform::PlistResult<QByteArray> archive(const QString& rootName) const;

    class Node;

  private:
    std::vector<std::shared_ptr<Node>> m_feeds;
};
