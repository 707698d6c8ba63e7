#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

// Calls `check` for each document in golden/ with its bytes and the path of its reviewed
// dump, under a trace naming the document.
inline void
forEachGoldenFeed(const std::function<void(const QByteArray& input, const QString& expectedPath)>& check) {
    const QDir folder(QStringLiteral(NEWSDROP_TEST_DATA_DIR "/VellumParser/golden"));
    const QStringList expectedFiles =
        folder.entryList({QStringLiteral("*.expected")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(expectedFiles.isEmpty());
    for (const QString& expectedName : expectedFiles) {
        const QString inputName = expectedName.chopped(QStringLiteral(".expected").size());
        SCOPED_TRACE(inputName.toStdString());
        QFile input(folder.filePath(inputName));
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        check(input.readAll(), folder.filePath(expectedName));
    }
}
