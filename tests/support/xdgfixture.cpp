/*
 * Points the XDG variables at folders under the fixture's own paths and fills them with two
 * desktop files for the feed scheme: one in the system data folder and one under the given id in
 * the user data folder. Restores the earlier variables on destruction. gioDefault asks the gio
 * tool which application it picks.
 */
#include "support/xdgfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace testsupport {

namespace {
// Exec must name a program that exists, or GLib takes the file for not installed.
const QByteArray desktopFile = "[Desktop Entry]\nType=Application\nName=Reader\nExec=true %u\n"
                               "MimeType=x-scheme-handler/feed;\n";
} // namespace

XdgFixture::XdgFixture(const QString& ownDesktopFileId, const QString& currentDesktop) {
    // An empty currentDesktop unsets XDG_CURRENT_DESKTOP instead of setting it to an empty value.
    const std::map<QByteArray, QString> variables{{"XDG_CONFIG_HOME", path("config")},
                                                  {"XDG_CONFIG_DIRS", path("etc-xdg")},
                                                  {"XDG_DATA_HOME", path("data")},
                                                  {"XDG_DATA_DIRS", path("usr-share")},
                                                  {"XDG_CURRENT_DESKTOP", currentDesktop}};
    for (const auto& [name, value] : variables) {
        // Each variable is saved as unset or as its old value, so the destructor can restore
        // exactly that state.
        m_savedVariables[name] = qEnvironmentVariableIsSet(name.constData())
                                     ? std::optional<QByteArray>(qgetenv(name.constData()))
                                     : std::nullopt;
        if (value.isEmpty())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value.toLocal8Bit());
    }
    for (const char* folder : {"config", "etc-xdg", "data/applications", "usr-share/applications"})
        QDir().mkpath(path(folder));
    write("usr-share/applications/other-reader.desktop", desktopFile);
    write("data/applications/" + ownDesktopFileId, desktopFile);
}

XdgFixture::~XdgFixture() {
    for (const auto& [name, value] : m_savedVariables) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

void XdgFixture::write(const QString& relative, const QByteArray& text) const {
    // Creates the parent folders first; if the file cannot be opened, nothing is written and no
    // error is reported.
    QDir().mkpath(QFileInfo(path(relative)).path());
    QFile file(path(relative));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
}

QByteArray XdgFixture::read(const QString& relative) const {
    QFile file(path(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns nullopt when gio is not installed or does not finish within 30 seconds, and an empty
// string when its output has no default-application line.
std::optional<QString> XdgFixture::gioDefault(const QString& mimeType) const {
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty())
        return std::nullopt;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL=C keeps gio's messages in English, so the prefix below matches.
    environment.insert("LC_ALL", "C");
    process.setProcessEnvironment(environment);
    process.start(gio, {"mime", mimeType});
    if (!process.waitForFinished(30000))
        return std::nullopt;
    // "Default application for “x”: id.desktop", or "No default applications for “x”".
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        // The id is the text after the last ": " on the line.
        if (line.startsWith("Default application for"))
            return line.mid(line.lastIndexOf(": ") + 2).trimmed();
    }
    return QString();
}

} // namespace testsupport
