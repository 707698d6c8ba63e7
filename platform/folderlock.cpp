#include "platform/folderlock.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// What the holder wrote: one short line, read with a bound since the file is anyone's.
QString readHolder(int descriptor) {
    char text[512];
    const ssize_t length = ::pread(descriptor, text, sizeof text, 0);
    const QString holder =
        length > 0 ? QString::fromUtf8(text, length).section(QLatin1Char('\n'), 0, 0).trimmed() : QString();
    return holder.isEmpty() ? QStringLiteral("another program") : holder;
}

} // namespace

FolderLock FolderLock::take(const QString& folder, const QString& program) {
    if (!QDir().mkpath(folder))
        return {State::unavailable, QStringLiteral("the folder %1 cannot be made").arg(folder)};
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/.newsdrop-lock"));
    // Close-on-exec: a program this one starts must not hold the lock after it ends.
    const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return {State::unavailable, systemError(errno)};
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        FolderLock refused = code == EWOULDBLOCK ? FolderLock(State::heldByOther, readHolder(descriptor))
                                                 : FolderLock(State::unavailable, systemError(code));
        ::close(descriptor);
        return refused;
    }
    // The name is only for the one refused: a failure to write it changes nothing.
    const QByteArray holder = QStringLiteral("%1, process %2 on %3\n")
                                  .arg(program)
                                  .arg(::getpid())
                                  .arg(QSysInfo::machineHostName())
                                  .toUtf8();
    if (::ftruncate(descriptor, 0) == 0)
        (void)!::pwrite(descriptor, holder.constData(), size_t(holder.size()), 0);
    return {State::held, QString(), descriptor};
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : m_state(other.m_state), m_text(std::move(other.m_text)),
      m_descriptor(std::exchange(other.m_descriptor, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_state = other.m_state;
        m_text = std::move(other.m_text);
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

FolderLock::~FolderLock() {
    // Closing releases the lock; the file stays, since removing it would let a
    // third process lock a new file while a second still waits on the old one.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

} // namespace platform
