#include <gtest/gtest.h>

#include "model/feedurl.h"
#include "model/uuidtext.h"

TEST(NormalizedFeedURL, AcceptsOnlyWebAddressesAfterUnwrappingTheFeedScheme) {
    struct Row {
        const char* input;
        const char* expected; // nullptr: no address
    } rows[] = {
        // http and https come back as they are.
        {"https://example.org/feed.xml?x=1", "https://example.org/feed.xml?x=1"},
        {"http://example.org/rss", "http://example.org/rss"},
        // feed:// becomes http:// with host, path and query kept.
        {"feed://example.org/a/b?c=d", "http://example.org/a/b?c=d"},
        // feed: around a complete address gives that address.
        {"feed:https://example.org/atom", "https://example.org/atom"},
        {"feed:http://example.org/atom", "http://example.org/atom"},
        // Schemes are compared as written: capitals are refused.
        {"HTTPS://example.org/", nullptr},
        {"Feed://example.org/", nullptr},
        {"feed:HTTPS://example.org/", nullptr},
        // Other schemes, and no scheme at all.
        {"ftp://example.org/feed", nullptr},
        {"example.org/feed", nullptr},
        {"", nullptr},
        {":nothing", nullptr},
        // Wrapped addresses that are not on the web never become subscriptions.
        {"feed:file:///etc/passwd", nullptr},
        {"feed:data:text/xml,<rss/>", nullptr},
        {"feed:javascript:alert(1)", nullptr},
        {"feed:feed://example.org/", nullptr},
        {"feed:", nullptr},
        // A web address needs a host.
        {"http:///path-only", nullptr},
        {"feed:https:relative", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.input);
        const auto url = model::normalizedFeedURL(QString::fromUtf8(row.input));
        ASSERT_EQ(url.has_value(), row.expected != nullptr);
        if (url) {
            EXPECT_EQ(model::canonicalUrlText(*url), QString::fromUtf8(row.expected));
        }
    }
}

TEST(UuidText, WritesUpperCaseAndReadsOnlyThatForm) {
    const QUuid uuid = QUuid::createUuid();
    const QString text = model::uuidText(uuid);
    EXPECT_EQ(text.size(), 36);
    EXPECT_EQ(text, text.toUpper());
    EXPECT_EQ(model::uuidFromText(text), uuid);

    const char* refused[] = {
        "",
        "not a uuid",
        "{6F9619FF-8B86-D011-B42D-00C04FC964FF}",
        "6f9619ff-8b86-d011-b42d-00c04fc964ff",
        "6F9619FF8B86D011B42D00C04FC964FF",
        "6F9619FF-8B86-D011-B42D-00C04FC964F",
        "6F9619FF-8B86-D011-B42D-00C04FC964FFF",
        "6F9619FF_8B86-D011-B42D-00C04FC964FF",
        "6F9619FF-8B86-D011-B42D-00C04FC964FG",
    };
    for (const char* bad : refused) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(model::uuidFromText(QString::fromUtf8(bad)), std::nullopt);
    }
    EXPECT_EQ(model::uuidFromText("6F9619FF-8B86-D011-B42D-00C04FC964FF"),
              QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff")));
}
