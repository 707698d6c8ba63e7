#pragma once

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

#include "model/feedgroup.h"
#include "model/feeditem.h"

namespace opmltest {

inline QString fixturePath(const QString& name) {
    return QStringLiteral(NEWSDROP_TEST_DATA_DIR "/model/") + name;
}

inline QByteArray fixture(const QString& name) {
    // Qualified: a test batch may also see the library helpers' fixturePath.
    QFile file(opmltest::fixturePath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// "Group[child, child]" and "name <address>" (the name as stored or parsed, never the
// host it is shown by), so a whole tree compares as one string.
inline QString describe(const std::vector<FeedPtr>& feeds) {
    QStringList parts;
    for (const FeedPtr& feed : feeds) {
        if (feed->kind() == Feed::Kind::group)
            parts << feed->name() + QLatin1Char('[') +
                         describe(static_cast<const FeedGroup&>(*feed).feeds()) + QLatin1Char(']');
        else if (feed->kind() == Feed::Kind::item)
            parts << static_cast<const FeedItem&>(*feed).knownName() + QStringLiteral(" <") +
                         static_cast<const FeedItem&>(*feed).vellumSession().url().toString() +
                         QLatin1Char('>');
        else
            parts << QStringLiteral("---");
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace opmltest
