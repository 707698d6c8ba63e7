#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "VellumParser/vellumsession.h"
#include "model/feedurl.h"
#include "support/eventloop.h"
#include "support/qstringprinter.h"
#include "support/quietsessiondelegate.h"
#include "support/threadjoin.h"

namespace {

// The keys as every earlier version wrote them into the read-state caches: the
// title, "&", and the address in the model's canonical text.
QString storedKeyRecipe(const VellumEntry& entry) {
    const auto url = entry.url();
    return entry.title() + QLatin1Char('&') + (url ? model::canonicalUrlText(*url) : QString());
}

// Takes each entry's key on the main thread as the subscription does, right after
// the hand-over from the pool, before anything else touches the entries.
class KeyTakingDelegate : public testsupport::QuietSessionDelegate {
  public:
    struct Taken {
        QString kept;
        QString recipe;
    };
    std::vector<Taken> taken;
    bool didFinish = false;
    bool didFail = false;

    void sessionDidFinishParsing(VellumSession& session) override {
        for (const VellumEntryPtr& entry : session.feed()->entries())
            taken.push_back({entry->takeStateKey(), storedKeyRecipe(*entry)});
        didFinish = true;
    }
    void sessionDidFail(VellumSession&, const VellumSessionError&) override { didFail = true; }
};

QByteArray rssWithItems(const QByteArray& items) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>F</title>"
           "<link>https://feed.example/</link>" +
           items + "</channel></rss>";
}

QByteArray atomWithEntries(const QByteArray& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><feed xmlns=\"http://www.w3.org/2005/Atom\" "
           "xml:base=\"https://base.example/dir/\"><title>F</title><id>urn:f</id>" +
           entries + "</feed>";
}

} // namespace

// The keys a parse hands over are the ones already stored on disk, byte for byte,
// for every shape of entry the readers make.
TEST(ArticleStateKey, ParsedEntriesArriveWithTheStoredKeys) {
    struct Row {
        const char* what;
        QByteArray document;
        std::vector<QString> keys;
    } rows[] = {
        // Plain entries, the "&" inside a title or a query, and the missing halves.
        {"rss basics",
         rssWithItems("<item><title>One</title><link>https://e.org/1</link></item>"
                      "<item><title>A &amp; B</title><link>https://e.org/a?x=1&amp;y=2</link></item>"
                      "<item><title>No link</title><guid isPermaLink=\"false\">g-1</guid></item>"
                      "<item><link>https://e.org/untitled</link><description>d</description></item>"
                      "<item><guid>https://e.org/guid-is-link</guid><description>d</description></item>"),
         {"One&https://e.org/1", "A & B&https://e.org/a?x=1&y=2", "No link&", "&https://e.org/untitled",
          "&"}},
        // Addresses the readers accept whose written-out form differs from the text in
        // the document.
        {"odd addresses",
         rssWithItems("<item><title>idn</title><link>https://B\xc3\xbc\x63her.example/"
                      "caf\xc3\xa9?q=\xc3\xa4#fr\xc3\xa4g</link></item>"
                      "<item><title>escapes</title><link>https://e.org/%41%2f%7e%C3%A9?%3d=%26</link></item>"
                      "<item><title>case</title><link>HTTP://Example.ORG:80/Path/../x/./y</link></item>"
                      "<item><title>ipv6</title><link>http://[::FFFF:1.2.3.4]:8080/x</link></item>"
                      "<item><title>userinfo</title><link>https://us%40er:p%3Ass@e.org/</link></item>"
                      "<item><title>mailto</title><link>mailto:someone@e.org?subject=hi%20there</link></item>"
                      "<item><title>empty parts</title><link>https://e.org?#</link></item>"
                      "<item><title>protocol relative</title><link>//cdn.e.org/p</link></item>"
                      "<item><title>padded</title><link>  https://e.org/padded  </link></item>"
                      "<item><title>space</title><link>https://e.org/a b</link></item>"
                      "<item><title>bad host</title><link>http://exa_mple.org/</link></item>"),
         {QString::fromUtf8("idn&https://xn--bcher-kva.example/caf%C3%A9?q=%C3%A4#fr%C3%A4g"),
          "escapes&https://e.org/A%2F~%C3%A9?%3D=%26", "case&http://example.org:80/Path/../x/./y",
          "ipv6&http://[::ffff:1.2.3.4]:8080/x", "userinfo&https://us%40er:p%3Ass@e.org/",
          "mailto&mailto:someone@e.org?subject=hi%20there", "empty parts&https://e.org?#",
          "protocol relative&//cdn.e.org/p", "padded&https://e.org/padded", "space&",
          "bad host&http://exa_mple.org/"}},
        // Titles as the readers leave them: references decoded, white space collapsed.
        {"titles",
         rssWithItems(
             "<item><title>  two  spaces\ttab </title><link>https://e.org/t</link></item>"
             "<item><title>\xf0\x9f\x93\xb0 \xd7\xa2\xd7\x91\xd7\xa8\xd7\x99\xd7\xaa</title>"
             "<link>https://e.org/u</link></item>"
             "<item><title>&lt;b&gt;bold&lt;/b&gt; &amp;amp;</title><link>https://e.org/m</link></item>"),
         {"two spaces tab&https://e.org/t",
          QString::fromUtf8("\xf0\x9f\x93\xb0 \xd7\xa2\xd7\x91\xd7\xa8\xd7\x99\xd7\xaa&https://e.org/u"),
          "<b>bold</b> &&https://e.org/m"}},
        // Which link counts: the only one, else the first alternate, else none.
        {"atom links",
         atomWithEntries("<entry><id>urn:1</id><title>only self</title><link rel=\"self\" "
                         "href=\"https://e.org/self\"/></entry>"
                         "<entry><id>urn:2</id><title>alternates</title>"
                         "<link rel=\"self\" href=\"https://e.org/s\"/>"
                         "<link rel=\"alternate\" href=\"https://e.org/first\"/>"
                         "<link rel=\"alternate\" type=\"text/plain\" href=\"https://e.org/second\"/></entry>"
                         "<entry><id>urn:3</id><title>no alternate</title>"
                         "<link rel=\"related\" href=\"https://e.org/r\"/>"
                         "<link rel=\"via\" href=\"https://e.org/v\"/>"
                         "<link rel=\"enclosure\" href=\"https://e.org/e.mp3\"/></entry>"
                         "<entry><id>urn:4</id><title>relative</title><link href=\"rel/page\"/></entry>"
                         "<entry><id>urn:5</id><title type=\"html\">&lt;i&gt;x&lt;/i&gt;</title>"
                         "<link href=\"\"/></entry>"),
         {"only self&https://e.org/self", "alternates&https://e.org/first", "no alternate&",
          "relative&rel/page", "<i>x</i>&"}},
        {"json feed",
         R"({"version":"https://jsonfeed.org/version/1.1","title":"F","items":[
             {"id":"1","title":"url and external","url":"https://e.org/j?a=b",
              "external_url":"https://elsewhere.example/"},
             {"id":"1b","title":"bad url","url":"https://e.org/a b",
              "external_url":"https://elsewhere.example/"},
             {"id":"2","title":"external only","external_url":"https://elsewhere.example/x"},
             {"id":"3","content_text":"no title","url":"https://e.org/n"}]})",
         {"url and external&https://e.org/j?a=b", "bad url&https://elsewhere.example/",
          "external only&https://elsewhere.example/x", "&https://e.org/n"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto delegate = std::make_shared<KeyTakingDelegate>();
        auto session = VellumSession::create(QUrl("https://feed.example/feed"));
        session->setDelegate(delegate);
        session->start(row.document);
        ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->didFinish || delegate->didFail; }));
        ASSERT_TRUE(delegate->didFinish);
        ASSERT_EQ(delegate->taken.size(), row.keys.size());
        for (size_t i = 0; i < row.keys.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(delegate->taken[i].kept, row.keys[i]);
            EXPECT_EQ(delegate->taken[i].kept, delegate->taken[i].recipe);
        }
        testsupport::waitForPool(*QThreadPool::globalInstance());
    }
}

// Entries made elsewhere (the saved articles, restored with the model's lenient
// address parsing) carry addresses no reader lets through; a key kept on them is the
// stored one too.
TEST(ArticleStateKey, KeptKeysOfRestoredEntriesAreTheStoredKeys) {
    struct Row {
        const char* address;
        QString key;
    } rows[] = {
        {"http://e.org/a b", "t&http://e.org/a%20b"},
        {"https://e.org/%zz%", "t&https://e.org/%25zz%25"},
        {"javascript:alert('x <1>')", "t&javascript:alert('x%20%3C1%3E')"},
        {"data:text/plain,a b#c", "t&data:text/plain,a%20b#c"},
        {"../up/rel ative?x#y", "t&../up/rel%20ative?x#y"},
        {"http://e.org/a\"b<c>d{e}|f^g`h\\i", "t&http://e.org/a%22b%3Cc%3Ed%7Be%7D%7Cf%5Eg%60h%5Ci"},
        {"https://B\xc3\xbc\x63her.example/caf\xc3\xa9 page?q=\xc3\xa4 #x y",
         "t&https://xn--bcher-kva.example/caf%C3%A9%20page?q=%C3%A4%20#x%20y"},
        {"HTTP://EXAMPLE.org/%7Efoo/%7e", "t&http://example.org/~foo/~"},
        {"file:///tmp/x y", "t&file:///tmp/x%20y"},
        {"https://e.org/e\xcc\x81\xe2\x80\x8b", "t&https://e.org/e%CC%81%E2%80%8B"},
        {"https://e.org/\xef\xbf\xbd?\t\n", "t&https://e.org/%EF%BF%BD?%09%0A"},
        {"urn:uuid:1234 5678", "t&urn:uuid:1234%205678"},
        {"", "t&"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        const auto url = model::urlFromText(QString::fromUtf8(row.address));
        VellumEntry entry;
        entry.setTitle(QStringLiteral("t"));
        if (url) {
            auto link = std::make_shared<VellumLink>();
            link->setUrl(*url);
            entry.insertLink(std::move(link));
        }
        entry.keepStateKey();
        EXPECT_EQ(entry.stateKey(), row.key);
        EXPECT_EQ(entry.stateKey(), storedKeyRecipe(entry));
    }
}
