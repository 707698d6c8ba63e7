#include <gtest/gtest.h>

#include "browser/addfeed/feedaddress.h"

TEST(FeedAddress, TypedTextsBecomeFeedAddressesOrNone) {
    struct Row {
        const char* typed;
        const char* expected; // null: rejected
    } rows[] = {
        {"h.example/p", "http://h.example/p"}, // no scheme: http in front
        {"https://h/p", "https://h/p"},        // used as typed
        {"http://h/p", "http://h/p"},
        {"feed://h/p", "http://h/p"}, // feed addresses become web ones
        {"feed:https://h/p", "https://h/p"},
        {"httpfeeds.example/p", nullptr}, // looks like a scheme, gets no prefix, has none
        {"ftp://h", "http://ftp//h"},     // the scheme turns into a host, and fails as a fetch
        {"   ", nullptr},
        {"", nullptr},
        {"feed:file:///etc/passwd", nullptr},
        // Pasted: white space around the address, a line break (and its indent) inside.
        {"  https://h/p \n", "https://h/p"},
        {"\thttps://h/p", "https://h/p"},
        {"https://h/long/\r\n   path.xml", "https://h/long/path.xml"},
        {" h.example/\nfeed ", "http://h.example/feed"},
    };
    for (const Row& row : rows) {
        const std::optional<QUrl> url = preparedFeedURL(QString::fromUtf8(row.typed));
        if (!row.expected) {
            EXPECT_FALSE(url) << row.typed << " -> " << url->toString().toStdString();
            continue;
        }
        ASSERT_TRUE(url) << row.typed;
        EXPECT_EQ(url->toString(), QString::fromUtf8(row.expected)) << row.typed;
    }
}
