/*
 * Writes, removes and reads the program's login entry, a desktop file whose Exec value is built by
 * `desktopEntryExecArgument`. `enable` writes it through `writeFileAtomically`, so a failed write
 * leaves any old entry as it was.
 */
#include "platform/autostartentry.h"

#include <QDir>
#include <QFile>

#include "platform/atomicfile.h"

namespace platform {

QString desktopEntryExecArgument(const QString& argument) {
    QString quoted;
    // First the quoting rule: a backslash goes before each " ` $ and \, and '%' is doubled so it
    // is not read as a field code; a$b becomes a\$b.
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // The string escapes apply to the whole value before the quoting is read, so they go on last.
    QString value;
    // Continuing the example, a\$b is wrapped as "a\$b" and its backslash doubled to give "a\\$b",
    // which a reader turns back into a$b.
    for (const QChar c : QLatin1Char('"') + quoted + QLatin1Char('"')) {
        switch (c.unicode()) {
        case '\\':
            value += QLatin1String("\\\\");
            break;
        case '\n':
            value += QLatin1String("\\n");
            break;
        case '\t':
            value += QLatin1String("\\t");
            break;
        case '\r':
            value += QLatin1String("\\r");
            break;
        default:
            value += c;
        }
    }
    return value;
}

AutostartEntry::AutostartEntry(const QString& configHome, const QString& id)
    : m_folder(configHome + QStringLiteral("/autostart")),
      m_filePath(m_folder + QLatin1Char('/') + id + QStringLiteral(".desktop")) {}

bool AutostartEntry::enable(const QString& name, const QString& executable, QString* error) const {
    if (!QDir().mkpath(m_folder)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(m_folder);
        return false;
    }
    // Newlines in the name become spaces so the name cannot start another key of the file.
    const QString text =
        QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nTerminal=false\n"
                       "NoDisplay=true\n")
            .arg(QString(name).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                 desktopEntryExecArgument(executable));
    const auto written = writeFileAtomically(m_filePath, text.toUtf8());
    if (!written && error)
        *error = written.error();
    return written.ok();
}

bool AutostartEntry::disable(QString* error) const {
    QFile file(m_filePath);
    // A missing entry already is the disabled state, so it counts as success.
    if (!file.exists() || file.remove())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

std::optional<QString> AutostartEntry::execLine() const {
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only the first 64 KiB are read; an Exec line beyond them is not found.
    constexpr qint64 sizeLimit = 64 * 1024;
    for (const QByteArray& line : file.read(sizeLimit).split('\n')) {
        // The first line starting with "Exec=" is returned whole, prefix included, trimmed.
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.trimmed());
    }
    // An entry without an Exec line gives an empty text, unlike a missing file, which gives none.
    return QString();
}

} // namespace platform
