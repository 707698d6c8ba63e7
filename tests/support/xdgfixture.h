#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <optional>

namespace testsupport {

// A desktop of its own in a temporary folder: the XDG variables point at it while
// the fixture lives (and are put back after), so neither the real user's nor the
// system's lists and desktop files take part. Holds an installed
// "other-reader.desktop" and the given program's own desktop file.
class XdgFixture {
  public:
    explicit XdgFixture(const QString& ownDesktopFileId, const QString& currentDesktop = QString());
    ~XdgFixture();
    XdgFixture(const XdgFixture&) = delete;
    XdgFixture& operator=(const XdgFixture&) = delete;

    [[nodiscard]] QString path(const QString& relative) const { return m_root.filePath(relative); }
    [[nodiscard]] QString configHome() const { return path("config"); }
    [[nodiscard]] QString userList() const { return path("config/mimeapps.list"); }

    // Writes `text` to the file below the fixture's folder, making its folders.
    void write(const QString& relative, const QByteArray& text) const;
    [[nodiscard]] QByteArray read(const QString& relative) const;

    // What GLib's gio tool takes for the default of `mimeType` in this desktop;
    // empty for none, no value when gio is missing.
    [[nodiscard]] std::optional<QString> gioDefault(const QString& mimeType) const;

  private:
    QTemporaryDir m_root;
    std::map<QByteArray, std::optional<QByteArray>> m_savedVariables;
};

} // namespace testsupport
