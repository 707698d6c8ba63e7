/*
 * Reads and edits the default handlers of URL schemes kept in mimeapps.list files. A lookup walks
 * listFiles in order and parses each file's "[Default Applications]" group line by line. It
 * returns the first named id that is a plain desktop-file id and is installed in some applications
 * folder. Edits touch only the user's list: readUserList loads it as raw byte lines, the scheme's
 * line is dropped or rewritten, and writeUserList writes the whole file through
 * writeFileAtomically.
 */
#include "platform/mimeappsregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/atomicfile.h"
#include "platform/xdgfolders.h"

namespace platform {

namespace {

// Compared with trimmed lines exactly, so the group name is case-sensitive.
const QString defaultGroup = QStringLiteral("[Default Applications]");

// Example: scheme "HTTPS" gives "x-scheme-handler/https"; key matches below also ignore case.
QString schemeMimeType(const QString& scheme) {
    return QStringLiteral("x-scheme-handler/") + scheme.toLower();
}

// Any trimmed line starting with '[' counts as a header, even a malformed one, and so ends the
// current group.
bool isGroupLine(const QString& trimmed) {
    return trimmed.startsWith(QLatin1Char('['));
}

// The key of a "key=value" line, or empty for comments, groups and other lines.
QString lineKey(const QString& trimmed) {
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')) || isGroupLine(trimmed))
        return {};
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    // Example: "x-scheme-handler/http = a.desktop;" gives the key "x-scheme-handler/http"; a line
    // with no '=' gives an empty key.
    return equals < 0 ? QString() : trimmed.left(equals).trimmed();
}

QString lineValue(const QString& trimmed) {
    // Callers reach this only after lineKey matched a non-empty key, so an '=' is always present.
    return trimmed.mid(trimmed.indexOf(QLatin1Char('=')) + 1).trimmed();
}

// Every desktop-file id that the list's "[Default Applications]" names for `mimeType`,
// in order; a later line for the same key replaces an earlier one, as key files read.
QStringList defaultsInList(const QString& path, const QString& mimeType) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A mimeapps.list is a few kilobytes; a huge file is not one.
    constexpr qint64 sizeLimit = 4 * 1024 * 1024;
    // Only the first 4 MiB are read; a longer file is parsed from that prefix rather than
    // rejected.
    const QString text = QString::fromUtf8(file.read(sizeLimit));
    QStringList ids;
    bool isInDefaults = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Trimming also drops the carriage return left by CRLF line ends.
        const QString trimmed = line.trimmed();
        if (isGroupLine(trimmed)) {
            // Another group stops matching until "[Default Applications]" appears again, so keys
            // in several such groups are all seen.
            isInDefaults = trimmed == defaultGroup;
            continue;
        }
        if (isInDefaults && lineKey(trimmed).compare(mimeType, Qt::CaseInsensitive) == 0)
            ids = lineValue(trimmed).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    // Spaces, as in "a.desktop; b.desktop", are removed here so the pattern check can match.
    for (QString& id : ids)
        id = id.trimmed();
    return ids;
}

} // namespace

bool isDesktopFileId(const QString& id) {
    // Anchored at both ends, so "../x.desktop" fails on '/' and "x.desktop.bak" fails on its
    // suffix.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._-]+\\.desktop$"));
    return pattern.match(id).hasMatch();
}

MimeAppsRegistry::Locations MimeAppsRegistry::locationsFromEnvironment() {
    Locations locations;
    locations.configHome = xdgConfigHome();
    locations.configDirs = xdgConfigDirs();
    locations.dataHome = xdgDataHome();
    locations.dataDirs = xdgDataDirs();
    // The variable is colon-separated: "ubuntu:GNOME" yields the desktops "ubuntu" and "gnome", in
    // that order.
    for (const QString& desktop :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // The name becomes part of a file name: anything but a plain word is skipped.
        if (!desktop.contains(QLatin1Char('/')) && !desktop.startsWith(QLatin1Char('.')))
            locations.desktops << desktop.toLower();
    }
    return locations;
}

MimeAppsRegistry::MimeAppsRegistry(Locations locations) : m_locations(std::move(locations)) {}

QStringList MimeAppsRegistry::listFiles() const {
    // The order sets precedence: config home, config dirs, then the applications folders of data
    // home and data dirs. With desktops {gnome} and config home /c, the first files are
    // /c/gnome-mimeapps.list and /c/mimeapps.list.
    QStringList folders{m_locations.configHome};
    folders += m_locations.configDirs;
    folders << m_locations.dataHome + QStringLiteral("/applications");
    for (const QString& dataDir : m_locations.dataDirs)
        folders << dataDir + QStringLiteral("/applications");
    QStringList files;
    for (const QString& folder : folders) {
        for (const QString& desktop : m_locations.desktops)
            files << folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        files << folder + QStringLiteral("/mimeapps.list");
    }
    return files;
}

QString MimeAppsRegistry::userListFile() const {
    return m_locations.configHome + QStringLiteral("/mimeapps.list");
}

bool MimeAppsRegistry::isInstalled(const QString& desktopFileId) const {
    QStringList folders{m_locations.dataHome};
    folders += m_locations.dataDirs;
    for (const QString& folder : folders) {
        // Only a regular file directly inside an applications folder counts; subfolders are not
        // searched.
        if (QFileInfo(folder + QStringLiteral("/applications/") + desktopFileId).isFile())
            return true;
    }
    return false;
}

std::optional<MimeAppsRegistry::Handler> MimeAppsRegistry::defaultHandler(const QString& scheme) const {
    const QString mimeType = schemeMimeType(scheme);
    // A list that names only invalid or uninstalled ids is passed over for the next list.
    for (const QString& listFile : listFiles()) {
        for (const QString& id : defaultsInList(listFile, mimeType)) {
            if (isDesktopFileId(id) && isInstalled(id))
                return Handler{id, listFile};
        }
    }
    return std::nullopt;
}

bool MimeAppsRegistry::readUserList(QList<QByteArray>& lines, QString* error) const {
    QFile file(userListFile());
    // A missing user list is no error: lines is left as given, and the edit starts from nothing.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Lines are kept as bytes, so whatever else the file holds is written back unchanged.
    lines = file.readAll().split('\n');
    // Dropping the empty piece after the final newline stops writeUserList, which appends one,
    // from adding a blank line on each round trip.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return true;
}

bool MimeAppsRegistry::writeUserList(const QList<QByteArray>& lines, QString* error) const {
    // The config folder may not exist yet, so it is created before writing.
    if (!QDir().mkpath(m_locations.configHome)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(m_locations.configHome);
        return false;
    }
    // The lines are joined with '\n', and the file ends with exactly one newline.
    const auto written = writeFileAtomically(userListFile(), lines.join('\n') + '\n');
    if (!written && error)
        *error = written.error();
    return written.ok();
}

bool MimeAppsRegistry::setDefaultHandler(const QString& scheme, const QString& desktopFileId,
                                         QString* error) const {
    if (!isDesktopFileId(desktopFileId)) {
        if (error)
            *error = QStringLiteral("not a desktop-file id");
        return false;
    }
    QList<QByteArray> lines;
    if (!readUserList(lines, error))
        return false;
    const QString mimeType = schemeMimeType(scheme);
    // Example: scheme "https" and "app.desktop" give the line
    // "x-scheme-handler/https=app.desktop;".
    const QByteArray entry = (mimeType + QLatin1Char('=') + desktopFileId + QLatin1Char(';')).toUtf8();
    // Every earlier line for the key goes, so no later duplicate overrides the new one.
    QList<QByteArray> kept;
    qsizetype entryIndex = -1;
    bool isInDefaults = false;
    for (const QByteArray& line : lines) {
        // Group tracking and matching use the trimmed text, but the original bytes are what is
        // kept.
        const QString trimmed = QString::fromUtf8(line).trimmed();
        if (isGroupLine(trimmed))
            isInDefaults = trimmed == defaultGroup;
        if (isInDefaults && lineKey(trimmed).compare(mimeType, Qt::CaseInsensitive) == 0)
            continue;
        kept << line;
        // The index points just below the first "[Default Applications]" header, so the new entry
        // becomes that group's first line.
        if (entryIndex < 0 && trimmed == defaultGroup)
            entryIndex = kept.size();
    }
    // Without that group, one is appended, after a blank separator when the file's last line has
    // text.
    if (entryIndex < 0) {
        if (!kept.isEmpty() && !kept.back().trimmed().isEmpty())
            kept << QByteArray();
        kept << defaultGroup.toUtf8();
        entryIndex = kept.size();
    }
    kept.insert(entryIndex, entry);
    return writeUserList(kept, error);
}

bool MimeAppsRegistry::removeDefaultHandler(const QString& scheme, const QString& desktopFileId,
                                            QString* error) const {
    QList<QByteArray> lines;
    if (!readUserList(lines, error))
        return false;
    const QString mimeType = schemeMimeType(scheme);
    QList<QByteArray> kept;
    bool isInDefaults = false;
    bool isChanged = false;
    for (const QByteArray& line : lines) {
        const QString trimmed = QString::fromUtf8(line).trimmed();
        if (isGroupLine(trimmed))
            isInDefaults = trimmed == defaultGroup;
        // Lines outside the group, or with other keys, pass through unchanged.
        if (!isInDefaults || lineKey(trimmed).compare(mimeType, Qt::CaseInsensitive) != 0) {
            kept << line;
            continue;
        }
        QStringList ids = lineValue(trimmed).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const qsizetype before = ids.size();
        // Every occurrence of the id on the line goes; the comparison is exact and case-sensitive.
        ids.removeIf([&](const QString& id) { return id.trimmed() == desktopFileId; });
        // A matching line that does not name the id is kept byte for byte.
        if (ids.size() == before) {
            kept << line;
            continue;
        }
        isChanged = true;
        // The other handlers the line names stay, in their order.
        if (!ids.isEmpty())
            kept << (lineKey(trimmed) + QLatin1Char('=') + ids.join(QLatin1Char(';')) + QLatin1Char(';'))
                        .toUtf8();
    }
    // The file is written only when a line changed; otherwise the call succeeds without touching
    // it.
    return !isChanged || writeUserList(kept, error);
}

} // namespace platform
