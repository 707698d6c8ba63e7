#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// Whether `id` is a plain desktop-file id (letters, digits, '.', '_', '-', ending in
// ".desktop"). Ids read from files or preferences are used only when this holds,
// so none can name a path or reach a shell.
[[nodiscard]] bool isDesktopFileId(const QString& id);

// The default handlers of URL schemes as the desktop's mimeapps.list files record
// them: read through the whole chain of lists, written to the user's own list.
// Reads and writes files on the calling thread; keeps no state between calls.
class MimeAppsRegistry {
  public:
    // Where the lists and the installed desktop files are; `desktops` are the lower-cased
    // names of $XDG_CURRENT_DESKTOP, whose own lists come before the plain ones.
    struct Locations {
        QString configHome;
        QStringList configDirs;
        QString dataHome;
        QStringList dataDirs;
        QStringList desktops;
    };

    struct Handler {
        QString desktopFileId;
        QString listFile; // the mimeapps.list that named it
    };

    // From the XDG variables, with the specification's fallbacks.
    [[nodiscard]] static Locations locationsFromEnvironment();

    explicit MimeAppsRegistry(Locations locations = locationsFromEnvironment());

    // The handler of "x-scheme-handler/<scheme>": the first installed desktop file named
    // under "[Default Applications]" in the first list that names one.
    [[nodiscard]] std::optional<Handler> defaultHandler(const QString& scheme) const;

    // Makes `desktopFileId` the default of "x-scheme-handler/<scheme>" in the user's
    // mimeapps.list, keeping every other line of it. False when the id is no desktop-file
    // id or the file cannot be written (`error` then says why).
    [[nodiscard]] bool setDefaultHandler(const QString& scheme, const QString& desktopFileId,
                                         QString* error = nullptr) const;

    // Takes `desktopFileId` out of the defaults of "x-scheme-handler/<scheme>" in the
    // user's mimeapps.list (other handlers named on its line stay); the desktop then
    // falls back to the next list's choice. True when the file needed no change or was
    // written.
    [[nodiscard]] bool removeDefaultHandler(const QString& scheme, const QString& desktopFileId,
                                            QString* error = nullptr) const;

    // The lists in the order they are read.
    [[nodiscard]] QStringList listFiles() const;
    [[nodiscard]] QString userListFile() const;

  private:
    [[nodiscard]] bool isInstalled(const QString& desktopFileId) const;
    // The user's list as lines of bytes (none when it does not exist).
    bool readUserList(QList<QByteArray>& lines, QString* error) const;
    bool writeUserList(const QList<QByteArray>& lines, QString* error) const;

    Locations m_locations;
};

} // namespace platform
