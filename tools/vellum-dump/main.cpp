// vellum-dump: parses a feed file with the feed library and prints what the readers made
// of it as JSON. See README.md.
#include <QFile>
#include <QUrl>
#include <cstdio>
#include <unistd.h>

#include "VellumParser/vellumdiscovery.h"
#include "feeddump.h"

namespace {
// Also printed for any unrecognised or out-of-place argument.
constexpr const char* usage = "usage: vellum-dump [--summary] [--previous FILE] [--discover BASE] FILE|-\n";

// Returns nullopt only when opening fails. An empty file gives an empty byte array, which is
// passed on to parsing.
std::optional<QByteArray> readInput(const QString& path) {
    QFile file;
    // The comma operator sets the file name before opening, so both branches are single
    // expressions yielding the open result.
    const bool opened = path == u"-" ? file.open(stdin, QIODevice::ReadOnly)
                                     : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened)
        return std::nullopt;
    return file.readAll();
}

// The library prints its own messages on standard output; while it works they go to
// standard error, so standard output stays one JSON document.
class StdoutToStderr {
  public:
    // Saves the real standard output first. Pending stdio output is flushed before the redirect so
    // it still reaches the real standard output.
    StdoutToStderr() : m_saved(dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    // Flushes the library's buffered output into standard error before restoring. If the earlier
    // dup failed (m_saved is -1), standard output stays pointed at standard error.
    ~StdoutToStderr() {
        std::fflush(stdout);
        if (m_saved >= 0) {
            dup2(m_saved, STDOUT_FILENO);
            close(m_saved);
        }
    }
    StdoutToStderr(const StdoutToStderr&) = delete;
    StdoutToStderr& operator=(const StdoutToStderr&) = delete;

  private:
    int m_saved;
};

int failWith(const QString& message) {
    std::fprintf(stderr, "vellum-dump: %s\n", message.toLocal8Bit().constData());
    return 1;
}
} // namespace

// Options that take a value need a following argument; "--previous" as the last word falls through
// to the usage. Only one input is accepted, and a second positional argument also prints the
// usage.
int main(int argc, char** argv) {
    bool summaryOnly = false;
    std::optional<QString> previousPath;
    std::optional<QUrl> discoverBase;
    std::optional<QString> inputPath;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == u"--summary") {
            summaryOnly = true;
        } else if (argument == u"--previous" && i + 1 < argc) {
            previousPath = QString::fromLocal8Bit(argv[++i]);
        } else if (argument == u"--discover" && i + 1 < argc) {
            discoverBase = QUrl(QString::fromLocal8Bit(argv[++i]));
        } else if (!inputPath && (argument == u"-" || !argument.startsWith(u'-'))) {
            inputPath = argument;
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (!inputPath) {
        std::fputs(usage, stderr);
        return 2;
    }
    const auto bytes = readInput(*inputPath);
    if (!bytes)
        return failWith(QStringLiteral("cannot read %1").arg(*inputPath));
    // Taken once before any parsing, so every date a reader fills in with its own parse time is at
    // or after this moment and prints as "now".
    const QDateTime parseMoment = QDateTime::currentDateTimeUtc();

    // Discovery takes priority: --previous and --summary are then ignored and no feed is parsed.
    if (discoverBase) {
        std::vector<VellumFeedPtr> feeds;
        {
            // The redirect is scoped to the library call, so the JSON written below goes to the
            // real standard output.
            StdoutToStderr redirect;
            feeds =
                VellumDiscovery::feedsInPage(QString::fromUtf8(decodeFeedBytes(*bytes).utf8), *discoverBase);
        }
        const QByteArray json = feeddump::render(feeddump::dumpDiscoveredFeeds(feeds));
        std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
        return 0;
    }

    VellumFeedPtr previous;
    if (previousPath) {
        const auto previousBytes = readInput(*previousPath);
        if (!previousBytes)
            return failWith(QStringLiteral("cannot read %1").arg(*previousPath));
        feeddump::ParseOutcome first;
        {
            StdoutToStderr redirect;
            // The previous file is parsed into a fresh feed; its own errors stop the run before
            // the input is read.
            first = feeddump::parseText(decodeFeedBytes(*previousBytes));
        }
        if (first.error)
            return failWith(QStringLiteral("%1: %2").arg(*previousPath, *first.error));
        // As if the user had read everything: what stays read is what the merge carried over.
        for (const auto& entry : first.feed->entries())
            entry->setState(VellumEntry::State::read);
        previous = first.feed;
    }

    feeddump::ParseOutcome outcome;
    {
        StdoutToStderr redirect;
        outcome = feeddump::parseText(decodeFeedBytes(*bytes), previous);
    }
    if (outcome.error)
        return failWith(QStringLiteral("%1: %2").arg(*inputPath, *outcome.error));
    // Output is either the counts or the full dump. outcome.feed is non-null here because
    // parseText sets an error whenever it leaves the feed null.
    const QJsonObject result = summaryOnly ? feeddump::summarizeFeed(outcome.kind, *outcome.feed)
                                           : feeddump::dumpFeed(outcome.kind, *outcome.feed, parseMoment);
    const QByteArray json = feeddump::render(result);
    std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
    return 0;
}
