#include "model/libraryfiles.h"

#include <QFile>
#include <QFileInfo>

#include "platform/console.h"

namespace libraryfiles {

ReadResult readWholeFile(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    if (maxBytes >= 0 && file.size() > maxBytes)
        return {std::nullopt, QStringLiteral("the file is larger than the %1 bytes allowed").arg(maxBytes)};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, file.errorString()};
    return {std::move(bytes), QString()};
}

QString freePath(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return path;
    const QString folder = info.path() + QLatin1Char('/');
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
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
