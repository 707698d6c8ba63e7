/*
 * Replaces files on disk by writing a temporary sibling, flushing it and renaming it over the
 * target, so a reader sees either the old or the new content. `TemporaryFile` owns the temporary's
 * descriptor and path through the order `create`, then `write`, then `finish` (fsync and close) or
 * `close`, then `renameTo`; its destructor closes and unlinks whatever was not renamed. The single
 * write fsyncs its own file, while the batch closes each file unsynced, keeps one duplicate
 * descriptor per device and calls syncfs once per device before any rename.
 */
#include "platform/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The count of 'X' that mkstemp replaces; `isAtomicWriteLeftover` checks for the same count.
constexpr int templateLetters = 6;

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// The umask can only be read by setting it, so it is set to 0 and restored at once; with a umask
// of 022 this gives 0644.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Owns the temporary file until it is renamed into place.
class TemporaryFile {
  public:
    // Runs on every early return, so a failed step leaves no temporary behind; after `renameTo`
    // the path is empty and nothing is unlinked.
    ~TemporaryFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
    }

    std::optional<QString> create(const QByteArray& target) {
        // mkstemp rewrites the X's in place in m_path's buffer, so m_path then holds the real
        // name, such as "feed.xml.a1B2c3".
        m_path = target + "." + QByteArray(templateLetters, 'X');
        m_fd = ::mkstemp(m_path.data());
        if (m_fd < 0) {
            const int code = errno;
            // Cleared so the destructor does not unlink a file that was never made.
            m_path.clear();
            return systemError(code);
        }
        struct stat existing {};
        // The current target's permission bits are copied, setuid, setgid and sticky included
        // (07777); a missing target gets 0666 less the umask.
        const mode_t mode =
            ::stat(target.constData(), &existing) == 0 ? existing.st_mode & 07777 : newFileMode();
        if (::fchmod(m_fd, mode) != 0)
            return systemError(errno);
        return std::nullopt;
    }

    std::optional<QString> write(QByteArrayView bytes) {
        const char* data = bytes.data();
        qsizetype left = bytes.size();
        // write may take fewer bytes than asked, so the loop advances by what was written; EINTR
        // repeats the call with the same bytes.
        while (left > 0) {
            const ssize_t written = ::write(m_fd, data, size_t(left));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return systemError(errno);
            }
            data += written;
            left -= written;
        }
        return std::nullopt;
    }

    // The data must be on disk before the rename, or a crash could leave an empty file
    // under the real name.
    std::optional<QString> finish() {
        if (::fsync(m_fd) != 0)
            return systemError(errno);
        return close();
    }

    // Closes without a flush: the caller syncs the file system before the rename.
    std::optional<QString> close() {
        const int fd = m_fd;
        // Reset before closing so the destructor never closes the descriptor a second time, even
        // when close fails.
        m_fd = -1;
        if (::close(fd) != 0)
            return systemError(errno);
        return std::nullopt;
    }

    [[nodiscard]] int descriptor() const { return m_fd; }

    std::optional<QString> renameTo(const QByteArray& target) {
        if (::rename(m_path.constData(), target.constData()) != 0)
            return systemError(errno);
        // The temporary now is the target, so the destructor must not unlink it.
        m_path.clear();
        return std::nullopt;
    }

  private:
    QByteArray m_path;
    int m_fd = -1;
};

// A symbolic link stays a link: the file it points to is replaced, wherever that is.
QString finalTarget(const QString& path) {
    QString target = path;
    // The bound of 40 hops ends a cycle of links; after it the last target reached is used.
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            return target;
        target = info.symLinkTarget();
    }
    return target;
}

} // namespace

Status writeFileAtomically(const QString& path, QByteArrayView bytes) {
    // Each step gives an error text or nothing; the first error ends the lambda, and `file`'s
    // destructor then removes the temporary.
    const auto failure = [&]() -> std::optional<QString> {
        // An empty path is reported with ENOENT's text.
        if (path.isEmpty())
            return systemError(ENOENT);
        const QByteArray target = QFile::encodeName(finalTarget(path));
        TemporaryFile file;
        if (auto error = file.create(target))
            return error;
        if (auto error = file.write(bytes))
            return error;
        if (auto error = file.finish())
            return error;
        return file.renameTo(target);
    }();
    return failure ? Status::failure(*failure) : Status();
}

std::vector<Status> writeFilesAtomically(const std::vector<FileWrite>& files) {
    struct Pending {
        TemporaryFile file;
        QByteArray target;
        dev_t device = 0;
        std::optional<QString> error;
    };
    std::vector<Pending> pending(files.size());
    // One open descriptor per file system is enough for its sync, so a large batch
    // never holds more than a few descriptors.
    std::map<dev_t, int> syncDescriptors;
    for (size_t i = 0; i < files.size(); ++i) {
        Pending& entry = pending[i];
        entry.error = [&]() -> std::optional<QString> {
            if (files[i].path.isEmpty())
                return systemError(ENOENT);
            entry.target = QFile::encodeName(finalTarget(files[i].path));
            if (auto error = entry.file.create(entry.target))
                return error;
            if (auto error = entry.file.write(files[i].bytes))
                return error;
            struct stat info {};
            if (::fstat(entry.file.descriptor(), &info) != 0)
                return systemError(errno);
            entry.device = info.st_dev;
            if (!syncDescriptors.contains(entry.device)) {
                // The duplicate outlives the close below and is what syncfs later flushes through;
                // close-on-exec keeps it out of started programs.
                const int copy = ::fcntl(entry.file.descriptor(), F_DUPFD_CLOEXEC, 0);
                if (copy < 0)
                    return systemError(errno);
                syncDescriptors.emplace(entry.device, copy);
            }
            // Closed without fsync; the file system sync below covers it.
            return entry.file.close();
        }();
    }
    std::map<dev_t, std::optional<QString>> syncErrors;
    for (const auto& [device, descriptor] : syncDescriptors) {
        // One sync per device; its failure becomes the error of every file on that device that had
        // none yet.
        syncErrors[device] = ::syncfs(descriptor) == 0 ? std::nullopt : std::optional(systemError(errno));
        ::close(descriptor);
    }
    std::vector<Status> results;
    results.reserve(files.size());
    for (Pending& entry : pending) {
        // Only files that succeeded so far look up their device's sync result; a failed file keeps
        // its own error and is not renamed.
        if (!entry.error)
            entry.error = syncErrors[entry.device];
        if (!entry.error)
            entry.error = entry.file.renameTo(entry.target);
        // Temporaries of failed files are unlinked when `pending` is destroyed on return.
        results.push_back(entry.error ? Status::failure(*entry.error) : Status());
    }
    return results;
}

bool isAtomicWriteLeftover(const QString& fileName, const QString& base) {
    // For base "feed.xml" only a name of 8 + 1 + 6 = 15 characters, such as "feed.xml.a1B2c3", can
    // pass this test.
    if (fileName.size() != base.size() + 1 + templateLetters || !fileName.startsWith(base) ||
        fileName.at(base.size()) != QLatin1Char('.'))
        return false;
    // Only ASCII letters and digits are accepted, checked one UTF-16 unit at a time.
    for (qsizetype i = base.size() + 1; i < fileName.size(); ++i) {
        const char16_t c = fileName.at(i).unicode();
        const bool isAlnum = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!isAlnum)
            return false;
    }
    return true;
}

} // namespace platform
