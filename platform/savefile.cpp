/*
 * Writes a whole byte array through QSaveFile, which holds it in a temporary file until commit
 * renames it over the target.
 */
#include "platform/savefile.h"

#include <QSaveFile>

namespace platform {

bool saveFileAtomically(const QString& path, const QByteArray& data, QString* error) {
    QSaveFile file(path);
    // A short write counts as a failure, and the chain stops at the first step that fails.
    const bool isSaved =
        file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush() && file.commit();
    if (!isSaved) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
    }
    return isSaved;
}

} // namespace platform
