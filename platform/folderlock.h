#pragma once

#include <QString>

namespace platform {

// An exclusive lock on a folder that other processes can see, held while the object
// lives and released by the system when the process ends, however it ends. The lock is
// flock() on the file ".newsdrop-lock" in the folder, which also names the holder
// ("<program>, process <pid> on <host>"), so the one refused can say who it is.
class FolderLock {
  public:
    enum class State {
        held,        // this process holds the lock
        heldByOther, // another process does; holder() names it
        unavailable, // the lock file could not be made or locked; error() says why
    };

    // Makes the folder when it is missing. Never waits.
    [[nodiscard]] static FolderLock take(const QString& folder, const QString& program);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    [[nodiscard]] State state() const { return m_state; }
    // The holder as it wrote itself into the lock file; "another program" when it has not.
    [[nodiscard]] const QString& holder() const { return m_text; }
    [[nodiscard]] const QString& error() const { return m_text; }

  private:
    FolderLock(State state, QString text, int descriptor = -1)
        : m_state(state), m_text(std::move(text)), m_descriptor(descriptor) {}

    State m_state;
    QString m_text;
    int m_descriptor = -1;
};

} // namespace platform
