/*
 * Reads files in one pass through POSIX calls and picks names that do not clash with anything
 * already in a folder. readWholeFile opens, checks and reads a file with one descriptor, so the
 * size limit and the plain-file test apply to the very file whose bytes come back. freePath probes
 * numbered names until one is free, and keepAside renames a file to such a name and prints the
 * result, either way.
 */
#include "model/libraryfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <limits>

#include "platform/console.h"

namespace libraryfiles {

ReadResult readWholeFile(const QString& path, qint64 maxBytes) {
    // By hand rather than through QFile: a start reads several small files per
    // subscription, and QFile asks the system about each file several times over.
    const auto failed = [](int error) {
        // What a look for the file first would not have found.
        const bool isMissing = error == ENOENT || error == ENOTDIR || error == ELOOP;
        // The `isMissing` flag lets callers treat an absent file as empty rather than as damage.
        return ReadResult{std::nullopt, qt_error_string(error), isMissing};
    };
    const auto tooLarge = [maxBytes] {
        return ReadResult{std::nullopt,
                          QStringLiteral("the file is larger than the %1 bytes allowed").arg(maxBytes)};
    };
    const QByteArray encodedPath = QFile::encodeName(path);
    int descriptor = -1;
    do {
        // O_NONBLOCK keeps the open from waiting on a pipe that has no writer, so the S_ISREG test
        // below can refuse it.
        descriptor = ::open(encodedPath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return failed(errno);
    // Closes the descriptor on every return from here on, including each failure.
    const auto closing = qScopeGuard([descriptor] { ::close(descriptor); });
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return failed(errno);
    if (!S_ISREG(status.st_mode))
        return {std::nullopt, QStringLiteral("not a plain file")};
    if (maxBytes >= 0 && status.st_size > maxBytes)
        return tooLarge();
    // Whole milliseconds: 5 s and 250,000,000 ns give 5250.
    const qint64 modifiedMs = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    // One byte more than its size: a short read is its end, so one call reads it all.
    const qint64 limit = maxBytes >= 0 ? maxBytes : std::numeric_limits<qint64>::max() / 4;
    // Capped at `limit + 1`, so reading one byte past the limit is enough to show the file is too
    // large.
    QByteArray bytes(qMin<qint64>(qint64(status.st_size) + 1, limit + 1), Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        const ssize_t got = ::read(descriptor, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failed(errno);
        filled += got;
        // A 100-byte file gets a 101-byte buffer; one read returns 100, so `filled` is 100, below
        // 101 and at least the size, and the loop ends.
        if (got == 0 || (filled < bytes.size() && filled >= qint64(status.st_size)))
            break;
        if (filled < bytes.size())
            continue;
        // It grew while read.
        if (filled > limit)
            return tooLarge();
        // Doubling keeps a growing file to few reads: 101 full bytes become a 202-byte buffer,
        // never past `limit + 1`.
        bytes.resize(qMin<qint64>(2 * qint64(bytes.size()), limit + 1));
    }
    bytes.resize(filled);
    // After a doubling the buffer can hold far more than was read; squeeze gives the rest back.
    if (bytes.capacity() > filled + 1)
        bytes.squeeze();
    return {std::move(bytes), QString(), false, modifiedMs};
}

QString freePath(const QString& path) {
    const QFileInfo info(path);
    // A dangling symlink is not "existing" but still holds the name, so it counts as taken.
    if (!info.exists() && !info.isSymLink())
        return path;
    const QString folder = info.path() + QLatin1Char('/');
    const QString base = info.completeBaseName();
    // From completeBaseName and suffix, "a.b.c" splits into "a.b" and ".c", so the number goes
    // before the last dot only.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // No upper bound: the loop runs until a numbered name is free.
    for (int n = 2;; ++n) {
        QString candidate = folder + base + QLatin1Char(' ') + QString::number(n) + suffix;
        const QFileInfo candidateInfo(candidate);
        if (!candidateInfo.exists() && !candidateInfo.isSymLink())
            return candidate;
    }
}

bool keepAside(const QString& path, const QString& label, const QString& what) {
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString backup = freePath(info.path() + QLatin1Char('/') + info.completeBaseName() +
                                    QLatin1Char('.') + label + suffix);
    QFile file(path);
    if (!file.rename(backup)) {
        platform::printLine(QStringLiteral("Could not keep ") + label + QLatin1Char(' ') + what +
                            QStringLiteral(" aside, error: ") + file.errorString());
        return false;
    }
    platform::printLine(QStringLiteral("Kept ") + label + QLatin1Char(' ') + what + QStringLiteral(" as ") +
                        backup);
    return true;
}

} // namespace libraryfiles
