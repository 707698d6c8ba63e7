#pragma once

#include <QString>
#include <optional>

namespace platform {

// One argument of a desktop entry's Exec key as it stands in the file: always in
// double quotes, with the quoting rule's and the string rule's escapes and '%' doubled,
// so any path reaches the program as one argument, unchanged.
[[nodiscard]] QString desktopEntryExecArgument(const QString& argument);

// The program's entry in $XDG_CONFIG_HOME/autostart, which the desktop runs at login.
// Reads and writes the file on the calling thread.
class AutostartEntry {
  public:
    // The entry "<id>.desktop" below `configHome`/autostart.
    AutostartEntry(const QString& configHome, const QString& id);

    [[nodiscard]] QString filePath() const { return m_filePath; }

    // Writes the entry so that login runs `executable`; false (and why, in `error`)
    // when the folder or the file cannot be written.
    [[nodiscard]] bool enable(const QString& name, const QString& executable, QString* error = nullptr) const;
    // Removes the entry; true also when there was none.
    [[nodiscard]] bool disable(QString* error = nullptr) const;

    // The Exec line of the entry as written, or none without an entry.
    [[nodiscard]] std::optional<QString> execLine() const;

  private:
    QString m_folder;
    QString m_filePath;
};

} // namespace platform
