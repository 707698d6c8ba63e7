#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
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
                  connect(*view);
                  return view;
              },
              {}}) {
        pane.resize(800, 600);
        pane.show();
    }

    void connect(ArticleWebView& view) {
        QObject::connect(&view, &ArticleWebView::loadFinished, &pane, [this] { ++loads; });
        QObject::connect(&view, &ArticleWebView::navigationDecided, &pane,
                         [this](const QUrl& url, bool allowed) {
                             if (!allowed)
                                 refused << url;
                         });
    }
    [[nodiscard]] ArticlePage* page() const { return engine()->page(); }
    [[nodiscard]] EngineArticleWebView* engine() const {
        return static_cast<EngineArticleWebView*>(pane.webView());
    }
    // Shows the article and waits until its page has loaded.
    void show(const FeedItemArticlePtr& article) {
        current = article;
        const int before = loads;
        pane.setArticle(article);
        pane.articleDidSet();
        ASSERT_TRUE(waitUntil([&] { return loads > before; }, 30000));
    }
    [[nodiscard]] QString plainText() const {
        QString text;
        bool done = false;
        page()->toPlainText([&](const QString& result) {
            text = result;
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done; }, 30000));
        return text;
    }
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QWidget* target = engine()->engineView()->focusProxy();
        ASSERT_NE(target, nullptr);
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), button, button, {});
        QCoreApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), button, Qt::NoButton,
                            {});
        QCoreApplication::sendEvent(target, &release);
    }
    // Gives the engine time to act on something it must not do; nothing is measured.
    static void settle(int ms = 1500) {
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
    EXPECT_TRUE(plainText().contains("content marker"));
    settle(500);
    EXPECT_EQ(page()->title().toStdString(), "Safe");

    const int before = loads;
    pane.toggleShowOriginalArticle();
    ASSERT_TRUE(waitUntil([&] { return loads > before && page()->title() == "Scripted"; }, 30000))
        << page()->title().toStdString();

    // Back on our page, the scripts are off again.
    const int again = loads;
    pane.toggleShowOriginalArticle();
    ASSERT_TRUE(waitUntil([&] { return loads > again; }, 30000));
    settle(500);
    EXPECT_EQ(page()->title().toStdString(), "Safe");
    EXPECT_TRUE(engine()->canGoBack());
}

TEST_F(ArticleEngineTest, MetaRefreshDoesNotMoveThePage) {
    const QUrl target = server.url("/refreshed");
    server.setRoute("/refreshed", HttpResponseScript::ok("<html><body>moved</body></html>", "text/html"));
    show(makeArticle("Refresh", {}, VellumContent::MIMEType::raw,
                     QStringLiteral("<meta http-equiv=\"refresh\" content=\"0; url=%1\"><p>stays</p>")
                         .arg(target.toString())));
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
    for (int i = 0; i < 5; ++i)
        click(QPoint(20, i * 40 + 15));
    click(QPoint(20, 5 * 40 + 15), Qt::MiddleButton);

    const QList<QUrl> expected = {QUrl("https://example.org/a"), QUrl("mailto:someone@example.org"), blank,
                                  QUrl("https://example.org/middle")};
    EXPECT_TRUE(waitUntil([&] { return opened.size() >= expected.size(); }, 10000));
    settle(500);
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(page()->url(), shown);
    EXPECT_EQ(server.hitCount("/blank"), 0);
}

TEST_F(ArticleEngineTest, ContentOverTwoMegabytesRenders) {
    QString content;
    content.reserve(3 * 1024 * 1024 + 100);
    const QString paragraph = QStringLiteral("<p>%1</p>\n").arg(QString(1000, QLatin1Char('x')));
    while (content.size() < 3 * 1024 * 1024)
        content += paragraph;
    content += QStringLiteral("<p>end marker</p>");
    show(makeArticle("Large", {}, VellumContent::MIMEType::raw, content));
    EXPECT_TRUE(plainText().contains("end marker"));
}

TEST(ArticleWindow, OpensAroundANewPaneTitledWithTheEntryAndGoesWhenClosed) {
    QTemporaryDir folder;
    platform::UserDefaults defaults(folder.filePath("defaults.conf"));
    SavedArticlesManager saved(folder.path());
    platform::NotificationCenter center;
    const FeedItemArticlePtr article = makeArticle("Window & title");
    auto* pane =
        new FeedsBrowserArticleViewController({defaults, saved, center, nullptr, [] {}, nullptr, nullptr});
    const QPointer<FeedsBrowserArticleViewController> window(pane);
    presentArticleWindow(pane, article);
    EXPECT_TRUE(pane->isWindow());
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->windowTitle().toStdString(), "Window & title");
    EXPECT_EQ(pane->article(), article);
    pane->close();
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }));
}

} // namespace
