#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testsupport {

// The bytes of tests/data/platform/<name>; empty when the file is missing.
inline QByteArray platformFixture(const QString& name) {
    QFile file(QStringLiteral(NEWSDROP_TEST_DATA_DIR "/platform/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace testsupport
