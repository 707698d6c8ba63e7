/*
 * Drives FeedsBrowserArticleViewController on the real web engine against a loopback HTTP server,
 * checking what article content may do: run scripts, refresh, follow clicked links, submit forms,
 * load relative images, lay out right-to-left text, print console output, and render large bodies.
 * The fixture counts loads and refused navigations on each view the pane's factory creates, and
 * records the URLs the pane hands on through its open callback. Tests show an article, then wait
 * with time limits for a load, a page title or server hit counts; settle only lets time pass for
 * something that must not happen. Two further tests run the UI tool as a child process and open
 * the pane as its own window.
 */
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include "article/articlefixtures.h"
#include "browser/article/articlepage.h"
#include "browser/article/articleschemehandler.h"
#include "browser/article/enginearticlewebview.h"
#include "browser/article/feedsbrowserarticleviewcontroller.h"
#include "model/preferencekeys.h"
#include "model/savedarticlesmanager.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"
#include "support/eventloop.h"
#include "support/httptestserver.h"

// The pane on the real web engine, under Xvfb, with web pages from 127.0.0.1.
namespace {

using testsupport::HttpResponseScript;
using testsupport::waitUntil;

class ArticleEngineTest : public ::testing::Test {
  protected:
    // Defaults and saved articles live under a fresh temporary folder; the environment's view
    // factory wires each new engine view to the fixture's counters before handing it over.
    ArticleEngineTest()
        : defaults(folder.filePath("defaults.conf")), saved(folder.path()),
          pane(FeedsBrowserArticleViewController::Environment{
              defaults,
              saved,
              center,
              [this](const QUrl& url) { opened << url; },
              [] {},
              [this] {
                  auto view = std::make_unique<EngineArticleWebView>();
                  // Hooked before the pane receives the view, so its first load is counted.
                  connect(*view);
                  return view;
              },
              {}}) {
        // A fixed size keeps the click coordinates on the fixed-position elements the tests lay
        // out.
        pane.resize(800, 600);
        pane.show();
    }

    void connect(ArticleWebView& view) {
        // show and the toggles wait for this count to grow past a snapshot taken before they act.
        QObject::connect(&view, &ArticleWebView::loadFinished, &pane, [this] { ++loads; });
        QObject::connect(&view, &ArticleWebView::navigationDecided, &pane,
                         [this](const QUrl& url, bool allowed) {
                             // Only refusals are kept; allowed navigations are not recorded.
                             if (!allowed)
                                 refused << url;
                         });
    }
    [[nodiscard]] ArticlePage* page() const { return engine()->page(); }
    [[nodiscard]] EngineArticleWebView* engine() const {
        // The cast holds because the factory only makes EngineArticleWebView; the result is null
        // until the first article is shown.
        return static_cast<EngineArticleWebView*>(pane.webView());
    }
    // Shows the article and waits until its page has loaded.
    void show(const FeedItemArticlePtr& article) {
        current = article;
        // Snapshot taken before setArticle, so a load finishing during the call still counts.
        const int before = loads;
        pane.setArticle(article);
        pane.articleDidSet();
        // A fatal failure here ends show only; the caller's later checks still run.
        ASSERT_TRUE(waitUntil([&] { return loads > before; }, 30000));
    }
    [[nodiscard]] QString plainText() const {
        QString text;
        bool done = false;
        // toPlainText answers asynchronously; the loop spins until the callback sets done or 30 s
        // pass, and on timeout an empty string comes back.
        page()->toPlainText([&](const QString& result) {
            text = result;
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done; }, 30000));
        return text;
    }
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        // Events go to the focus proxy, the widget that takes input for the engine view.
        QWidget* target = engine()->engineView()->focusProxy();
        ASSERT_NE(target, nullptr);
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), button, button, {});
        QCoreApplication::sendEvent(target, &press);
        // Released with no buttons held, completing a click at the same point.
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), button, Qt::NoButton,
                            {});
        QCoreApplication::sendEvent(target, &release);
    }
    // Gives the engine time to act on something it must not do; nothing is measured.
    static void settle(int ms = 1500) {
        // The condition is never met, so this always runs the full ms.
        waitUntil([] { return false; }, ms);
    }

    QTemporaryDir folder;
    platform::UserDefaults defaults;
    SavedArticlesManager saved;
    platform::NotificationCenter center;
    testsupport::HttpTestServer server;
    QList<QUrl> opened;
    QList<QUrl> refused;
    int loads = 0;
    FeedItemArticlePtr current;
    FeedsBrowserArticleViewController pane;
};

TEST_F(ArticleEngineTest, ContentScriptsNeverRunButOriginalPagesDo) {
    EXPECT_EQ(pane.webView(), nullptr) << "the engine starts with the first article, not with the pane";
    server.setRoute("/original",
                    HttpResponseScript::ok("<html><head><title>Before</title></head><body>"
                                           "<script>document.title = 'Scripted';</script></body></html>",
                                           "text/html"));
    // What a publisher escaped arrives decoded, as live markup.
    show(makeArticle("Safe", server.url("/original").toString(), VellumContent::MIMEType::raw,
                     "<script>document.title = 'Ran';</script>"
                     "<img src=\"missing.png\" onerror=\"document.title = 'Ran too';\">"
                     "<p>content marker</p>"));
    // The body is live markup, yet neither the inline script nor the onerror handler may change
    // the title.
    EXPECT_TRUE(plainText().contains("content marker"));
    settle(500);
    EXPECT_EQ(page()->title().toStdString(), "Safe");

    const int before = loads;
    // Toggling loads the article's link, where the page's own script is allowed to set the title.
    pane.toggleShowOriginalArticle();
    ASSERT_TRUE(waitUntil([&] { return loads > before && page()->title() == "Scripted"; }, 30000))
        << page()->title().toStdString();

    // Back on our page, the scripts are off again.
    const int again = loads;
    pane.toggleShowOriginalArticle();
    ASSERT_TRUE(waitUntil([&] { return loads > again; }, 30000));
    settle(500);
    EXPECT_EQ(page()->title().toStdString(), "Safe");
    // The original page stays in history after toggling back.
    EXPECT_TRUE(engine()->canGoBack());
}

TEST_F(ArticleEngineTest, MetaRefreshDoesNotMoveThePage) {
    const QUrl target = server.url("/refreshed");
    server.setRoute("/refreshed", HttpResponseScript::ok("<html><body>moved</body></html>", "text/html"));
    show(makeArticle("Refresh", {}, VellumContent::MIMEType::raw,
                     QStringLiteral("<meta http-equiv=\"refresh\" content=\"0; url=%1\"><p>stays</p>")
                         .arg(target.toString())));
    // A zero-second refresh would fetch at once, so no hit within 2 s plus a refused navigation
    // shows it was stopped.
    EXPECT_FALSE(waitUntil([&] { return server.hitCount("/refreshed") > 0; }, 2000));
    EXPECT_TRUE(refused.contains(target));
    EXPECT_TRUE(ArticleSchemeHandler::isArticlePageURL(page()->url()))
        << page()->url().toString().toStdString();
    EXPECT_TRUE(plainText().contains("stays"));
}

TEST_F(ArticleEngineTest, ClickedLinksLeaveOnlyForWebAndMail) {
    server.setRoute("/blank", HttpResponseScript::ok("<html><body>blank</body></html>", "text/html"));
    const QUrl blank = server.url("/blank");
    QString links;
    // Six full-width links stacked 40 px apart: link i sits at top i*40, so a click at y = i*40+15
    // lands on it, for example y = 95 on link 2.
    const QStringList targets = {"https://example.org/a",
                                 "mailto:someone@example.org",
                                 "file:///etc/passwd",
                                 "otherprogram:run",
                                 blank.toString() + "\" target=\"_blank",
                                 "https://example.org/middle"};
    for (qsizetype i = 0; i < targets.size(); ++i) {
        links += QStringLiteral("<a style=\"position: fixed; left: 0; top: %1px; width: 100%; height: 30px; "
                                "display: block; background: #eee\" href=\"%2\">link %3</a>")
                     .arg(i * 40)
                     .arg(targets[i])
                     .arg(i);
    }
    show(makeArticle("Links", {}, VellumContent::MIMEType::raw, links));
    const QUrl shown = page()->url();
    settle(500);
    // Left clicks on links 0 to 4, then the middle button on link 5.
    for (int i = 0; i < 5; ++i)
        click(QPoint(20, i * 40 + 15));
    click(QPoint(20, 5 * 40 + 15), Qt::MiddleButton);

    // Web and mail links are handed on while the file and custom-scheme ones are not; the _blank
    // link is handed on without being fetched, as the hit count checks.
    const QList<QUrl> expected = {QUrl("https://example.org/a"), QUrl("mailto:someone@example.org"), blank,
                                  QUrl("https://example.org/middle")};
    EXPECT_TRUE(waitUntil([&] { return opened.size() >= expected.size(); }, 10000));
    settle(500);
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(page()->url(), shown);
    EXPECT_EQ(server.hitCount("/blank"), 0);
}

TEST_F(ArticleEngineTest, FormsInTheContentGoToTheBrowserNeverIntoThePane) {
    // The same checks run for a get and a post form.
    for (const char* method : {"get", "post"}) {
        SCOPED_TRACE(method);
        opened.clear();
        server.setRoute("/login", HttpResponseScript::ok("<html><head><title>Sign in</title></head>"
                                                         "<body><script>document.title = 'Scripted';</script>"
                                                         "</body></html>",
                                                         "text/html"));
        // A relative action, as a publisher's login page would have, resolves against the link.
        show(makeArticle("Form", server.url("/posts/1").toString(), VellumContent::MIMEType::raw,
                         QStringLiteral("<form action=\"/login\" method=\"%1\">"
                                        "<input type=\"password\" name=\"pw\" value=\"secret\">"
                                        "<input type=\"submit\" value=\"Sign in\" style=\"position: fixed; "
                                        "left: 0; top: 0; width: 100%; height: 60px\"></form>")
                             .arg(QLatin1String(method))));
        const QUrl shown = page()->url();
        settle(500);
        // The click lands inside the full-width submit button at the top.
        click(QPoint(20, 30));
        ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, 10000));
        // The relative action resolved against the article's link, giving the server's host and
        // /login.
        EXPECT_EQ(opened.front().path(), "/login");
        EXPECT_EQ(opened.front().host(), server.url("/").host());
        settle(1000);
        // The submission only goes out through the open callback; the server never receives it.
        EXPECT_EQ(server.hitCount("/login"), 0);
        EXPECT_EQ(page()->url(), shown);
        // Scripts stay off and the title stays the article's, so the pane never showed the target
        // page.
        EXPECT_FALSE(page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
        EXPECT_EQ(page()->title().toStdString(), "Form");
    }
}

TEST_F(ArticleEngineTest, RelativeImagesLoadFromTheArticlesSiteWhileThePageKeepsItsOwnOrigin) {
    for (const char* path : {"/posts/pic.png", "/root.png", "/protocol.png", "/posts/own-base-ignored.png"})
        server.setRoute(path, HttpResponseScript::ok(QByteArray("not really a picture"), "image/png"));
    const QUrl link = server.url("/posts/1");
    // The content's base points elsewhere, yet relative sources resolve against the link: pic.png
    // to /posts/pic.png, own-base-ignored.png to /posts/own-base-ignored.png.
    show(makeArticle("Pictures", link.toString(), VellumContent::MIMEType::raw,
                     QStringLiteral("<base href=\"http://127.0.0.2:1/elsewhere/\">"
                                    "<img src=\"pic.png\"><img src=\"/root.png\">"
                                    "<img src=\"//%1:%2/protocol.png\"><img src=\"own-base-ignored.png\">")
                         .arg(link.host())
                         .arg(link.port())));
    EXPECT_TRUE(waitUntil(
        [&] {
            return server.hitCount("/posts/pic.png") > 0 && server.hitCount("/root.png") > 0 &&
                   server.hitCount("/protocol.png") > 0 && server.hitCount("/posts/own-base-ignored.png") > 0;
        },
        10000));
    // The images came from the article's site while the page stays on its article URL.
    EXPECT_TRUE(ArticleSchemeHandler::isArticlePageURL(page()->url()));
}

TEST_F(ArticleEngineTest, RightToLeftContentWithoutDirIsLaidOutRightToLeft) {
    show(makeArticle(
        "RTL", {}, VellumContent::MIMEType::raw,
        QStringLiteral(
            "<p id=\"p\">\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645</p>")));
    QString direction;
    // Our own script world: the page's scripts stay off.
    page()->runJavaScript(QStringLiteral("getComputedStyle(document.getElementById('p')).direction"),
                          QWebEngineScript::ApplicationWorld,
                          [&](const QVariant& result) { direction = result.toString(); });
    ASSERT_TRUE(waitUntil([&] { return !direction.isEmpty(); }, 10000));
    // No dir attribute is given, so the rtl direction comes from the content alone.
    EXPECT_EQ(direction.toStdString(), "rtl");
}

TEST_F(ArticleEngineTest, PageConsoleMessagesNeverReachTheProgramsOutput) {
    // Static because the handler must be a capture-less lambda, converted to a plain function
    // pointer.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { messages << message; });
    server.setRoute("/original", HttpResponseScript::ok("<html><body><script>"
                                                        "console.error('feed writes here');"
                                                        "console.warn('feed writes here');"
                                                        "document.title = 'Done';</script></body></html>",
                                                        "text/html"));
    show(makeArticle("Console", server.url("/original").toString()));
    const int before = loads;
    pane.toggleShowOriginalArticle();
    const bool done = waitUntil([&] { return loads > before && page()->title() == "Done"; }, 30000);
    settle(500);
    // Restored before the assertion, so a failure cannot leave this handler installed for later
    // tests.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(done);
    // Both console calls ran before the title was set, so their absence from the captured messages
    // is meaningful.
    EXPECT_FALSE(messages.join('\n').contains("feed writes here")) << messages.join('\n').toStdString();
    // The user's own web page shows where it is.
    auto* address = pane.findChild<QLineEdit*>("addressField");
    ASSERT_TRUE(address);
    EXPECT_TRUE(address->isVisible());
    EXPECT_EQ(address->text(), server.url("/original").toString());
}

TEST_F(ArticleEngineTest, ContentOverTwoMegabytesRenders) {
    QString content;
    // Paragraphs of 1008 characters are appended until the body reaches 3 MiB of characters: 3121
    // of them, 3,145,968 characters.
    content.reserve(3 * 1024 * 1024 + 100);
    const QString paragraph = QStringLiteral("<p>%1</p>\n").arg(QString(1000, QLatin1Char('x')));
    while (content.size() < 3 * 1024 * 1024)
        content += paragraph;
    content += QStringLiteral("<p>end marker</p>");
    show(makeArticle("Large", {}, VellumContent::MIMEType::raw, content));
    // The marker comes last, so finding it shows the whole body rendered.
    EXPECT_TRUE(plainText().contains("end marker"));
}

TEST(ArticleTool, ShowsAHostileEntryAndSavesItsPicture) {
    QTemporaryDir folder;
    const QString feedPath = folder.filePath("hostile.xml");
    QFile feed(feedPath);
    ASSERT_TRUE(feed.open(QIODevice::WriteOnly));
    // The entry mixes right-to-left text, a root-relative image and a password form posting to
    // /login, all on loopback port 9.
    feed.write(R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0"><channel><title>Hostile</title><link>http://127.0.0.1:9/</link>
<item><title>Sign in again</title><link>http://127.0.0.1:9/posts/1</link>
<description><![CDATA[<p>مرحبا بالعالم</p><img src="/pic.png">
<form action="/login" method="post"><input type="password" name="pw"><input type="submit"></form>]]></description>
</item></channel></rss>)");
    feed.close();
    const QString shot = folder.filePath("shot.png");
    QProcess tool;
    // Runs the built tool with the article command, the feed path and a screenshot path.
    tool.start(QStringLiteral(NEWSDROP_UI_TOOL), {"article", feedPath, "--shot", shot});
    ASSERT_TRUE(tool.waitForStarted());
    const bool finished = tool.waitForFinished(90000);
    // Killed on timeout so the child does not outlive the test.
    if (!finished)
        tool.kill();
    ASSERT_TRUE(finished) << "the tool hung";
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // Success is read from a loaded decision in standard output plus a readable image at shot.
    EXPECT_TRUE(tool.readAllStandardOutput().contains(R"("decision":"loaded")"));
    EXPECT_FALSE(QImage(shot).isNull());
}

TEST(ArticleWindow, OpensAroundANewPaneTitledWithTheEntryAndGoesWhenClosed) {
    QTemporaryDir folder;
    platform::UserDefaults defaults(folder.filePath("defaults.conf"));
    SavedArticlesManager saved(folder.path());
    platform::NotificationCenter center;
    const FeedItemArticlePtr article = makeArticle("Window & title");
    auto* pane =
        new FeedsBrowserArticleViewController({defaults, saved, center, nullptr, [] {}, nullptr, nullptr});
    // The guard turns null once the pane is deleted, which shows closing it deletes it.
    const QPointer<FeedsBrowserArticleViewController> window(pane);
    presentArticleWindow(pane, article);
    EXPECT_TRUE(pane->isWindow());
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->windowTitle().toStdString(), "Window & title");
    EXPECT_EQ(pane->article(), article);
    pane->close();
    ASSERT_TRUE(waitUntil([&] {
        // Deferred deletes are flushed by hand on each poll, because deleteLater waits for the
        // event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }));
}

} // namespace
