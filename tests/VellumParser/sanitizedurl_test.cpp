/*
 * Runs sanitizedURL over a table of texts, with and without a base URL, and checks both the
 * resulting URL and exactly what the call writes to standard output. Rows cover trimming, and
 * absolute texts that ignore the base. Relative forms are resolved against the base; without a
 * base they stay as they are and print the missing-base message. Some texts yield no URL at all.
 */
#include <gtest/gtest.h>

#include "VellumParser/sanitizedurl.h"
#include "platform/logging.h"
#include "support/debugcategory.h"
#include "support/stdoutcapture.h"

namespace {

// The exact text expected on stdout, newline included, for a relative text without a base.
const QString missingBaseMessage = QStringLiteral("Can't sanatize URL. Base URL is missing!\n");

struct UrlCase {
    const char* name;
    const char* text;
    const char* base;     // nullptr: no base
    const char* expected; // nullptr: no URL
    bool printsMessage;
};

void PrintTo(const UrlCase& row, std::ostream* out) {
    *out << row.name;
}

const UrlCase urlCases[] = {
    // Absolute texts are kept (after trimming), with or without a base.
    {"AbsoluteTrimmed", "  https://example.com/feed.xml \n", nullptr, "https://example.com/feed.xml", false},
    {"AbsoluteIgnoresBase", "http://a.org/x", "http://h.com/b/c", "http://a.org/x", false},
    {"OtherScheme", "mailto:me@example.com", nullptr, "mailto:me@example.com", false},
    {"NonAsciiPath", "http://example.com/caf\xc3\xa9", nullptr, "http://example.com/caf\xc3\xa9", false},
    // Relative texts resolve against the base.
    {"RootRelative", "/x", "http://h.com/b/c", "http://h.com/x", false},
    {"ParentRelative", "../y", "http://h.com/b/c", "http://h.com/y", false},
    {"SchemeLess", "y", "http://h.com/b/c", "http://h.com/b/y", false},
    {"NetworkPath", "//o.com/z", "https://h.com/b/c", "https://o.com/z", false},
    {"QueryOnly", "?page=2", "http://h.com/b/c", "http://h.com/b/c?page=2", false},
    // Relative texts without a base stay relative and print the message.
    {"RootRelativeNoBase", "/x", nullptr, "/x", true},
    {"SchemeLessNoBase", "feed.xml", nullptr, "feed.xml", true},
    // Texts that are no URL give none, silently.
    {"BlankInside", "http://example.com/a b", nullptr, nullptr, false},
    {"BlankInsideRelative", "a b", "http://h.com/", nullptr, false},
    {"AngleBrackets", "http://example.com/<x>", nullptr, nullptr, false},
    {"BadPercent", "http://example.com/%zz", nullptr, nullptr, false},
    {"Empty", "", nullptr, nullptr, false},
    {"OnlyBlanks", " \n\t", "http://h.com/", nullptr, false},
};

class SanitizedUrl : public ::testing::TestWithParam<UrlCase> {};

} // namespace

TEST_P(SanitizedUrl, TrimsValidatesAndResolves) {
    const UrlCase& row = GetParam();
    std::optional<QUrl> base;
    if (row.base)
        base = QUrl(QString::fromUtf8(row.base));
    // The guard is declared before the capture, so the capture is destroyed first and stdout is
    // restored while the guard is still alive.
    const testsupport::DebugCategoryOn on(platform::logging::feed());
    testsupport::StdoutCapture capture;
    const auto url = sanitizedURL(QString::fromUtf8(row.text), base);
    // The captured text is read before any check, because gtest writes its own failure reports to
    // stdout and they would otherwise land in the capture.
    const QString printed = capture.text();
    if (row.expected) {
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->toString(), QString::fromUtf8(row.expected));
    } else {
        // gtest streams the message only when the expectation fails, which is exactly when url
        // holds a value, so the dereference runs only then.
        EXPECT_FALSE(url.has_value()) << url->toString().toStdString();
    }
    EXPECT_EQ(printed, row.printsMessage ? missingBaseMessage : QString());
}

INSTANTIATE_TEST_SUITE_P(Cases, SanitizedUrl, ::testing::ValuesIn(urlCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(SanitizedUrlRelative, ResolvedUrlHasTheBaseHost) {
    // Besides the string form, the resolved URL must be absolute, with the base's host and the
    // text's path.
    const auto url = sanitizedURL("/x", QUrl("https://example.com/b/c"));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->host(), "example.com");
    EXPECT_EQ(url->path(), "/x");
    EXPECT_FALSE(url->isRelative());
}
