/*
 * Loads a library folder for the command-line tool and holds helpers its commands share. The
 * LoadedLibrary constructor sets the storage read-only or creates the library folders, then loads
 * the feeds and the saved articles. parseStoredFeedTexts hands each subscription's stored text to
 * its session and waits on a local event loop, which ParseCounter ends after the last result,
 * before giving the items back the manager's delegate. feedNamed searches the feed tree, and
 * takeStandardOutput, libraryFolderArgument and lockForWriting handle standard output, the folder
 * argument and the folder lock.
 */
#include "loadedlibrary.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

#include "model/feedgroup.h"
#include "model/feeditemdelegate.h"
#include "model/libraryhelper.h"

namespace {
// Counts the stored texts read (or refused) and ends the wait after the last.
class ParseCounter : public FeedItemDelegate {
  public:
    // expected is the number of parses started; each of the three result callbacks counts one
    // down.
    ParseCounter(size_t expected, QEventLoop& loop) : m_remaining(expected), m_loop(loop) {}
    void feedItemDidFinishParsing(const std::shared_ptr<FeedItem>&,
                                  const std::vector<FeedItemArticlePtr>&) override {
        done();
    }
    void feedItemDidDiscoverFeedItems(const std::shared_ptr<FeedItem>&,
                                      const std::vector<std::shared_ptr<FeedItem>>&) override {
        done();
    }
    void feedItemDidFail(const std::shared_ptr<FeedItem>&, const std::optional<FeedItemFailure>&) override {
        done();
    }
    void feedItemHasImageData(const std::shared_ptr<FeedItem>&) override {}
    [[nodiscard]] size_t remaining() const { return m_remaining; }

  private:
    // Quits only on the step from 1 to 0; a further callback at 0 is ignored rather than wrapping
    // the unsigned count. With 2 expected: 2→1, 1→0 quits, a third does nothing.
    void done() {
        if (m_remaining > 0 && --m_remaining == 0)
            m_loop.quit();
    }
    size_t m_remaining;
    QEventLoop& m_loop;
};
} // namespace

LoadedLibrary::LoadedLibrary(const QString& folder, Access access)
    : storage(folder), savedArticlesManager(folder) {
    // Read-only is set before loading, so the load itself cannot write.
    storage.setReadOnly(access == Access::readOnly);
    if (access == Access::readWrite)
        model::createLibraryFolders(folder);
    storage.load(feedsManager);
    savedArticlesManager.load();
}

void LoadedLibrary::parseStoredFeedTexts() {
    std::vector<std::pair<FeedItemPtr, QByteArray>> items;
    for (const FeedItemPtr& item : FeedsManager::feedItems(feedsManager.feeds())) {
        // Empty or unreadable texts are skipped, so the counter counts only parses that will
        // actually start.
        if (auto text = item->storedText().read(); text && !text->isEmpty())
            items.emplace_back(item, std::move(*text));
    }
    // With nothing started no callback would come, and exec would never return.
    if (items.empty())
        return;
    QEventLoop loop;
    const auto counter = std::make_shared<ParseCounter>(items.size(), loop);
    for (const auto& [item, text] : items) {
        // A parse of the first run asks for the site's icon; a fresh discovery date
        // says it was just looked for.
        item->setFeedImageDataLastDiscoveryDate(QDateTime::currentDateTimeUtc());
        // The delegate is set before the start, so every result reaches the counter.
        item->setDelegate(counter);
        item->vellumSession().start(text);
    }
    // A parse may finish within start itself; quit on a loop not yet running has no effect, so
    // exec only runs while results are still due.
    if (counter->remaining() > 0)
        loop.exec();
    // Gives each item back the manager's delegate.
    for (const auto& entry : items)
        entry.first->setDelegate(feedsManager.feedItemDelegate());
}

FeedPtr feedNamed(const std::vector<FeedPtr>& feeds, const QString& name) {
    for (const FeedPtr& feed : feeds) {
        if (feed->name() == name)
            return feed;
        // Groups are searched depth-first after their own name was compared, so a group named like
        // one of its members is found first.
        if (const auto group = std::dynamic_pointer_cast<FeedGroup>(feed)) {
            if (FeedPtr found = feedNamed(group->feeds(), name))
                return found;
        }
    }
    return nullptr;
}

bool takeStandardOutput(QFile& json) {
    // Text still buffered for standard output is flushed first, so it reaches the original stream
    // before the redirection.
    std::fflush(stdout);
    // The original stdout descriptor is duplicated for json, which closes that copy itself; then
    // standard error is copied over descriptor 1, so later prints to stdout land on stderr.
    if (!json.open(::dup(STDOUT_FILENO), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) ||
        ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("newsdrop-library");
        return false;
    }
    return true;
}

std::optional<QString> libraryFolderArgument(const QStringList& arguments, const char* usage) {
    // Exactly one argument is accepted; a relative path is made absolute against the current
    // directory.
    if (arguments.size() != 1) {
        std::fputs(usage, stderr);
        return std::nullopt;
    }
    const QString folder = QDir(arguments.first()).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "newsdrop-library: %s is no folder\n", qPrintable(folder));
        return std::nullopt;
    }
    return folder;
}

std::optional<platform::FolderLock> lockForWriting(const QString& folder) {
    platform::FolderLock lock = platform::FolderLock::take(folder, QStringLiteral("newsdrop-library"));
    switch (lock.state()) {
    case platform::FolderLock::State::held:
        break;
    case platform::FolderLock::State::heldByOther:
        std::fprintf(stderr, "newsdrop-library: the library folder %s is in use by %s; nothing was written\n",
                     qPrintable(folder), qPrintable(lock.holder()));
        return std::nullopt;
    case platform::FolderLock::State::unavailable:
        std::fprintf(stderr, "newsdrop-library: could not lock the library folder %s (%s)\n",
                     qPrintable(folder), qPrintable(lock.error()));
        // An unavailable lock is reported but still returned, so the command writes anyway.
        break;
    }
    return lock;
}
