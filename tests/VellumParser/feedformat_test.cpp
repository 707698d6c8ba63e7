/*
 * Checks the Date::FeedFormat table: its four cases and their pattern texts, in order, the round
 * trip from each pattern back to its case, the refusal of near-miss texts, and that both Qt and
 * standard hashing equal hashing the pattern text.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <unordered_set>

#include "VellumParser/feedformat.h"

using Date::FeedFormat;

TEST(FeedFormat, ListsTheFourPatternsInTheOrderTheyAreTried) {
    const QStringList patterns{"EEE, dd MMM yyyy HH:mm:ss zzz", "yyyy-MM-dd'T'HH:mm:ss'Z'",
                               "yyyy-MM-dd'T'HH:mm:ssZZZZZ", "yyyy-MM-dd'T'HH:mm:ss.SZ"};
    ASSERT_EQ(Date::allFeedFormats.size(), 4u);
    EXPECT_EQ(Date::allFeedFormats[0], FeedFormat::rss);
    EXPECT_EQ(Date::allFeedFormats[1], FeedFormat::atom);
    EXPECT_EQ(Date::allFeedFormats[2], FeedFormat::atom2);
    EXPECT_EQ(Date::allFeedFormats[3], FeedFormat::atom3);
    // Walks both lists together, so pattern i must belong to case i; the format list takes a
    // std::size_t index, hence the cast.
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        EXPECT_EQ(Date::pattern(Date::allFeedFormats[static_cast<std::size_t>(i)]), patterns[i]);
        EXPECT_EQ(Date::feedFormatFromPattern(patterns[i]),
                  Date::allFeedFormats[static_cast<std::size_t>(i)]);
    }
}

// A trailing blank or a lower-case first letter is enough to refuse a text, so matching is exact
// and case-sensitive; an empty text also gives no case.
TEST(FeedFormat, OnlyAnExactPatternBuildsACase) {
    for (const QString& text : {QString(), QString("rss"), QString("yyyy-MM-dd'T'HH:mm:ss'Z' "),
                                QString("eee, dd MMM yyyy HH:mm:ss zzz")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(Date::feedFormatFromPattern(text).has_value());
    }
}

TEST(FeedFormat, HashesByPattern) {
    for (FeedFormat format : Date::allFeedFormats) {
        EXPECT_EQ(Date::qHash(format, 7), qHash(Date::pattern(format), 7));
        EXPECT_EQ(std::hash<FeedFormat>{}(format), qHash(Date::pattern(format)));
    }
    // Four elements in each set show that the four cases stay distinct under both hashes and
    // equality.
    const QSet<FeedFormat> set(Date::allFeedFormats.begin(), Date::allFeedFormats.end());
    EXPECT_EQ(set.size(), 4);
    const std::unordered_set<FeedFormat> stdSet(Date::allFeedFormats.begin(), Date::allFeedFormats.end());
    EXPECT_EQ(stdSet.size(), 4u);
}
