/*
 * Tests the article pane controller against a fake web view: the HTML it builds, which addresses
 * it loads or hands to other programs, its toolbar and progress states, and how it keeps articles
 * and announces that. The fixture passes every dependency through the controller's Environment,
 * with defaults and saved articles stored in a temporary folder and lambdas that record opened
 * links, sync calls, played enclosures and the newest view. Each test calls show, which stores the
 * article in alive and then calls setArticle followed by articleDidSet.
 */
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "browser/article/feedsbrowserarticleviewcontroller.h"
#include "article/articlefixtures.h"
#include "fakearticlewebview.h"
#include "model/feeditem.h"
#include "model/inertfeedsession.h"
#include "model/preferencekeys.h"
#include "model/savedarticlesmanager.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"
#include "support/eventloop.h"
#include "support/stdoutcapture.h"
#include "model/notificationnames.h"

namespace {

class ArticlePaneTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so folder exists before defaults and saved take
    // paths from it, and pane comes last, after every member its Environment refers to.
    ArticlePaneTest()
        : defaults(folder.filePath("defaults.conf")), saved(folder.path()),
          pane(FeedsBrowserArticleViewController::Environment{
              defaults, saved, center, [this](const QUrl& url) { opened << url; }, [this] { ++syncs; },
              [this] {
                  // Runs whenever the pane makes a view, so web always points at the view in use;
                  // the returned unique_ptr passes ownership to the pane.
                  auto fake = std::make_unique<FakeArticleWebView>();
                  web = fake.get();
                  return fake;
              },
              [this](const VellumEnclosurePtr& enclosure, const QString& title) {
                  played.emplace_back(enclosure, title);
              }}) {}

    // The pane holds its article weakly, as the list holds the strong reference.
    void show(const FeedItemArticlePtr& article) {
        alive.push_back(article);
        pane.setArticle(article);
        pane.articleDidSet();
    }
    // A missing child adds a non-fatal failure naming it and still returns null to the caller.
    template <typename T> T* outlet(const char* name) {
        T* found = pane.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Gives an empty string while the cursor is at -1, so tests can search the content without the
    // throw in shown.
    [[nodiscard]] QString shownHtml() const { return web->current < 0 ? QString() : web->shown().html; }

    QTemporaryDir folder;
    platform::UserDefaults defaults;
    SavedArticlesManager saved;
    platform::NotificationCenter center;
    QList<QUrl> opened;
    int syncs = 0;
    std::vector<std::pair<VellumEnclosurePtr, QString>> played;
    FakeArticleWebView* web = nullptr;
    std::vector<FeedItemArticlePtr> alive;
    FeedsBrowserArticleViewController pane;
};

// Each non-ASCII code point becomes one hex reference, é as &#xE9; and the emoji as a single
// &#x1F600; rather than two surrogate halves, while & and < take named entities; the loop then
// checks every character is below 0x80, and the label keeps the raw text.
TEST_F(ArticlePaneTest, TitleIsPureAsciiWithOneReferencePerCodePoint) {
    show(makeArticle(QStringLiteral("& < \u00e9 \U0001F600")));
    const QString html = shownHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("<title>&amp; &lt; &#xE9; &#x1F600;</title>")))
        << html.toStdString();
    for (const QChar c : html)
        ASSERT_LT(c.unicode(), 0x80) << html.toStdString();
    EXPECT_EQ(outlet<QLabel>("titleLabel")->text(), QStringLiteral("& < \u00e9 \U0001F600"));
}

TEST_F(ArticlePaneTest, RawContentIsMarkupPlainTextIsEscapedWithLineBreaks) {
    struct Case {
        const char* name;
        VellumContent::MIMEType type;
        QString content;
        QString expected;
        QString absent;
    };
    // absent names what must not appear: raw markup must not be escaped, escaped plain text must
    // not turn back into a tag, and in the CRLF row both \r\n and a lone \r become one <br> plus a
    // newline, leaving no \r.
    const Case cases[] = {
        {"raw", VellumContent::MIMEType::raw, "<p>a <b>b</b></p>", "<p>a <b>b</b></p>", "&lt;b&gt;"},
        // A publisher's escaped markup arrives decoded; as plain text it stays text.
        {"plain", VellumContent::MIMEType::plain, "a &lt;script&gt;x&lt;/script&gt;\nnext",
         "a &lt;script&gt;x&lt;/script&gt;<br>\nnext", "<script>"},
        {"plain CRLF", VellumContent::MIMEType::plain, "one\r\ntwo\rthree", "one<br>\ntwo<br>\nthree", "\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each show replaces the article in the same fixture, and shownHtml reads the newest page.
        show(makeArticle("Title", {}, c.type, c.content));
        EXPECT_TRUE(shownHtml().contains(c.expected)) << shownHtml().toStdString();
        EXPECT_FALSE(shownHtml().contains(c.absent));
    }
}

TEST_F(ArticlePaneTest, WithoutContentNothingIsLoaded) {
    // A null and an empty QString both count as no content: nothing is loaded, yet the view widget
    // stays visible because an article is set.
    for (const QString& content : {QString(), QStringLiteral("")}) {
        show(makeArticle("Title", {}, VellumContent::MIMEType::raw, content));
        EXPECT_TRUE(web->history.empty());
        EXPECT_TRUE(web->widget()->isVisibleTo(&pane));
    }
}

// With the preference on, only http and https links load the page and start the load timer; an
// empty, file or javascript link falls back to the article's own HTML with its body.
TEST_F(ArticlePaneTest, ShowOriginalLoadsOnlyWebLinks) {
    defaults.setValue(preferencekeys::showOriginalArticle, true);
    struct Case {
        QString link;
        bool loadsPage;
    };
    const Case cases[] = {
        {"https://example.org/post", true}, {"http://example.org/post", true}, {"", false},
        {"file:///etc/passwd", false},      {"javascript:alert(1)", false},
    };
    auto* timeout = pane.findChild<QTimer*>(QStringLiteral("loadTimeout"));
    ASSERT_NE(timeout, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        show(makeArticle("Title", c.link));
        // One entry per article whatever the link, since each show starts a new page that clears
        // the fake's history.
        ASSERT_EQ(web->history.size(), 1u);
        EXPECT_EQ(web->shown().url, c.loadsPage ? QUrl(c.link) : QUrl());
        EXPECT_EQ(web->shown().html.contains("<p>Body</p>"), !c.loadsPage);
        EXPECT_EQ(timeout->isActive(), c.loadsPage);
    }
}

TEST_F(ArticlePaneTest, SlowWebPageIsStoppedAfterTheTimeOut) {
    defaults.setValue(preferencekeys::showOriginalArticle, true);
    show(makeArticle("Title", "https://example.org/slow"));
    auto* timeout = pane.findChild<QTimer*>(QStringLiteral("loadTimeout"));
    // The pane allows a load one minute, 60 * 1000 milliseconds, before stopping it.
    EXPECT_EQ(timeout->interval(), 60 * 1000);
    // Restarting the timer at 0 makes it fire on the next event loop pass, and waitUntil spins the
    // loop until the pane has called stop once.
    timeout->start(0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return web->stops == 1; }));

    // A load that finishes in time is left alone.
    show(makeArticle("Title", "https://example.org/fast"));
    // A finished load stops the timer, so this second page is never stopped.
    emit web->loadFinished(true);
    EXPECT_FALSE(timeout->isActive());
}

TEST_F(ArticlePaneTest, TogglingTwiceKeepsHistoryAndANewArticleStartsAfresh) {
    show(makeArticle("Title", "https://example.org/post"));
    auto* back = outlet<QToolButton>("goBackButton");
    auto* forward = outlet<QToolButton>("goForwardButton");
    EXPECT_FALSE(back->isEnabled());

    // The preference starts off, so the first show loaded the HTML; turning it on loads the link
    // on top and turning it off loads the HTML again, leaving HTML, page, HTML in history.
    pane.toggleShowOriginalArticle();
    EXPECT_TRUE(defaults.boolForKey(preferencekeys::showOriginalArticle));
    EXPECT_TRUE(outlet<QAction>("showOriginalMenuItem")->isChecked());
    EXPECT_EQ(web->shown().url, QUrl("https://example.org/post"));
    pane.toggleShowOriginalArticle();
    EXPECT_FALSE(defaults.boolForKey(preferencekeys::showOriginalArticle));
    ASSERT_EQ(web->history.size(), 3u);
    EXPECT_TRUE(web->shown().html.contains("<p>Body</p>"));
    // The back button is checked only after loadFinished is emitted; with the cursor at 2 a back
    // step exists.
    emit web->loadFinished(true);
    EXPECT_TRUE(back->isEnabled());

    // goBack moves the cursor to entry 1, the web page, which leaves one forward step.
    pane.goBack();
    EXPECT_EQ(web->shown().url, QUrl("https://example.org/post"));
    EXPECT_TRUE(forward->isEnabled());

    const int pages = web->pages;
    // The new article calls newPage, which empties the fake's history, so neither button stays
    // enabled.
    show(makeArticle("Other"));
    EXPECT_EQ(web->pages, pages + 1);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
}

TEST_F(ArticlePaneTest, KeepAndReleaseFlipTitlesAndTellTheOthers) {
    std::vector<std::pair<QString, const void*>> posted;
    const auto record = [&](const platform::Notification& n) { posted.emplace_back(n.name, n.object); };
    // Both observers append the name and object of each post to posted, in posting order.
    const auto saves = center.addObserver(notificationnames::articlesDidSaveArticle, nullptr, record);
    const auto releases = center.addObserver(notificationnames::articlesDidUnsaveArticle, nullptr, record);
    const FeedItemArticlePtr article = makeArticle();
    show(article);
    auto* button = outlet<QToolButton>("saveButton");
    auto* item = outlet<QAction>("saveMenuItem");
    EXPECT_EQ(button->text(), "Keep Article");

    // Keeping adds one saved article, calls sync once, and relabels both the button and the menu
    // item.
    pane.toggleKeepArticle();
    EXPECT_EQ(button->text(), "Don't Keep Article");
    EXPECT_EQ(item->text(), "Don't Keep Article");
    ASSERT_EQ(saved.savedArticles().size(), 1u);
    EXPECT_EQ(syncs, 1);

    // Kept is decided by key: another object for the same entry is released.
    show(makeArticle());
    EXPECT_EQ(button->text(), "Don't Keep Article");
    // Releasing empties the saved list and calls sync a second time.
    pane.toggleKeepArticle();
    EXPECT_TRUE(saved.savedArticles().empty());
    EXPECT_EQ(button->text(), "Keep Article");
    EXPECT_EQ(item->text(), "Keep Article");
    EXPECT_EQ(syncs, 2);

    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0], std::make_pair(notificationnames::articlesDidSaveArticle,
                                        static_cast<const void*>(article.get())));
    EXPECT_EQ(posted[1].first, notificationnames::articlesDidUnsaveArticle);
    // The release names the second object, the one the pane now shows, not the object that was
    // kept.
    EXPECT_EQ(posted[1].second, static_cast<const void*>(pane.article().get()));
}

TEST_F(ArticlePaneTest, ProgressShowsDuringALoadOnly) {
    show(makeArticle());
    auto* progress = outlet<QProgressBar>("progressIndicator");
    // Each pair is a percentage and whether the bar should show after it: it stays at 0 and 50 and
    // hides at 100.
    const std::pair<int, bool> steps[] = {{0, true}, {50, true}, {100, false}};
    emit web->loadStarted();
    EXPECT_TRUE(progress->isVisibleTo(&pane));
    for (const auto& [percent, visible] : steps) {
        emit web->loadProgress(percent);
        EXPECT_EQ(progress->isVisibleTo(&pane), visible) << percent;
    }
    // A stopped load ends below 100; the bar still goes.
    emit web->loadStarted();
    emit web->loadProgress(30);
    // A failed finish hides the bar even though progress stopped at 30.
    emit web->loadFinished(false);
    EXPECT_FALSE(progress->isVisibleTo(&pane));
}

TEST_F(ArticlePaneTest, OnlyWebAndMailLinksLeaveForOtherPrograms) {
    // Of these links only the https one and the mailto one reach opened, in that order; file, an
    // unknown scheme, http with no host and javascript are all dropped.
    show(makeArticle());
    for (const char* link : {"https://example.org/a", "mailto:someone@example.org", "file:///etc/passwd",
                             "otherprogram:run", "http:///nohost", "javascript:alert(1)"})
        emit web->linkActivated(QUrl(link));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://example.org/a"), QUrl("mailto:someone@example.org")}));
}

TEST_F(ArticlePaneTest, OpenInBrowserTakesOnlyWebLinks) {
    // Only the https link reaches opened; mailto, file and an empty link do nothing, and so does
    // the call with no article.
    for (const char* link :
         {"https://example.org/a", "mailto:someone@example.org", "file:///etc/passwd", ""}) {
        show(makeArticle("Title", link));
        pane.openArticleInWebBrowser();
    }
    show(nullptr);
    pane.openArticleInWebBrowser();
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.org/a")});
}

TEST_F(ArticlePaneTest, WithoutAnArticleThePaneIsEmptyAndItsActionsDoNothing) {
    // The last article shown was kept.
    show(makeArticle());
    pane.toggleKeepArticle();
    ASSERT_EQ(outlet<QToolButton>("saveButton")->text(), "Don't Keep Article");
    // Clearing the article disables the actions and save buttons, hides the view, empties the
    // title and shows Keep, although the last article was kept.
    show(nullptr);
    EXPECT_FALSE(outlet<QToolButton>("actionsPopUpButton")->isEnabled());
    EXPECT_FALSE(outlet<QToolButton>("saveButton")->isEnabled());
    EXPECT_EQ(outlet<QToolButton>("saveButton")->text(), "Keep Article");
    EXPECT_EQ(outlet<QAction>("saveMenuItem")->text(), "Keep Article");
    EXPECT_FALSE(web->widget()->isVisibleTo(&pane));
    EXPECT_EQ(outlet<QLabel>("titleLabel")->text(), QString());
    // With no article the toggle does nothing: one saved article and one sync remain.
    pane.toggleKeepArticle();
    EXPECT_EQ(saved.savedArticles().size(), 1u);
    EXPECT_EQ(syncs, 1);

    // Set without going through alive, so this local is the only strong reference and resetting it
    // leaves the pane with no article.
    auto article = makeArticle();
    pane.setArticle(article);
    pane.articleDidSet();
    EXPECT_TRUE(outlet<QToolButton>("actionsPopUpButton")->isEnabled());
    article.reset();
    EXPECT_EQ(pane.article(), nullptr);
}

// An article of a subscription whose feed names `site` as its web site; `items` keeps
// the subscription, which the article refers to weakly.
FeedItemArticlePtr articleOfSite(const QString& link, const QString& site, const QString& content,
                                 std::vector<FeedItemPtr>& items) {
    // The feed carries a site link only when site is non-empty; the item's session factory returns
    // a session built on this feed.
    auto feed = std::make_shared<VellumFeed>(VellumFeedKind::rss);
    if (!site.isEmpty()) {
        auto siteLink = std::make_shared<VellumLink>();
        siteLink->setUrl(QUrl(site));
        feed->links().push_back(siteLink);
    }
    const FeedItemPtr item =
        FeedItem::create(QStringLiteral("Site"), QUrl("http://127.0.0.1/feed"), 30, {}, {},
                         [feed](const QUrl& url) { return std::make_shared<InertFeedSession>(url, feed); });
    const FeedItemArticlePtr orphan =
        makeArticle(QStringLiteral("Relative"), link, VellumContent::MIMEType::raw, content);
    // Stored before returning, otherwise item would be destroyed with this scope.
    items.push_back(item);
    // Wraps the fixture's entry in a new article tied to item, so the pane can reach the site
    // through its subscription.
    return std::make_shared<FeedItemArticle>(orphan->entry(), item);
}

TEST_F(ArticlePaneTest, RelativeAddressesResolveAgainstTheLinkElseTheSiteAheadOfAnyBaseInTheContent) {
    struct Case {
        const char* name;
        QString link;
        QString site;
        QString base; // empty: none
    };
    // The expected base comes from the article link when it is http or https, else from the site
    // link under the same rule, else there is none; & in the link is written as &amp; inside the
    // attribute.
    const Case cases[] = {
        {"article link", "https://news.example/2024/post?id=1&x=2", "https://news.example/",
         R"(<base href="https://news.example/2024/post?id=1&amp;x=2">)"},
        {"no link: the site", "", "http://site.example/blog/", R"(<base href="http://site.example/blog/">)"},
        // Nothing but the web: a file: base would aim the content's images at this machine.
        {"file link: the site", "file:///etc/passwd", "https://site.example/",
         R"(<base href="https://site.example/">)"},
        {"neither is a web address", "file:///etc/", "smb://server/share/", ""},
        {"nothing", "", "", ""},
    };
    // The content carries its own base, which must come after the pane's, since in HTML the first
    // base element with an href sets the document's base.
    const QString content = QStringLiteral(R"(<base href="https://evil.example/"><img src="/a.png">)");
    std::vector<FeedItemPtr> items;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        show(articleOfSite(row.link, row.site, content, items));
        const QString html = shownHtml();
        const qsizetype contentAt = html.indexOf(content);
        ASSERT_GE(contentAt, 0);
        const qsizetype baseAt = html.indexOf(QStringLiteral("<base "));
        // With no web address at all, the first base in the page is the content's own.
        if (row.base.isEmpty()) {
            EXPECT_EQ(baseAt, contentAt) << "only the content's own";
            continue;
        }
        EXPECT_EQ(html.mid(baseAt, row.base.size()), row.base) << html.toStdString();
        // The pane's base must come before <body, in the head, ahead of the content's.
        EXPECT_LT(baseAt, html.indexOf(QStringLiteral("<body")));
    }
}

TEST_F(ArticlePaneTest, TheContentAndTitleTakeTheirDirectionFromTheirText) {
    // dir=auto lets the browser take right-to-left direction from the Hebrew title and the Arabic
    // body.
    show(makeArticle(QStringLiteral("שלום"), {}, VellumContent::MIMEType::raw,
                     QStringLiteral("<p>مرحبا</p>")));
    const QString html = shownHtml();
    EXPECT_TRUE(html.contains(QStringLiteral(R"(<div class="article-content" dir="auto">)")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral(R"(<h1 class="article-title" dir="auto">)")));
}

TEST_F(ArticlePaneTest, AWebPageShowsItsAddressAndOurPagesDoNot) {
    show(makeArticle("Title", "https://example.org/post"));
    auto* address = outlet<QLineEdit>("addressField");
    // The article's own scheme keeps the address field hidden.
    emit web->urlChanged(QUrl("newsdrop-article://article/1"));
    EXPECT_FALSE(address->isVisibleTo(&pane));

    pane.toggleShowOriginalArticle();
    // After toggling on, a web address such as a sign-in redirect shows in a read-only field.
    emit web->urlChanged(QUrl("https://login.example.org/sign-in"));
    EXPECT_TRUE(address->isVisibleTo(&pane));
    EXPECT_EQ(address->text(), "https://login.example.org/sign-in");
    EXPECT_TRUE(address->isReadOnly());

    // Back to the content, or another article: no address.
    emit web->urlChanged(QUrl("newsdrop-article://article/2"));
    EXPECT_FALSE(address->isVisibleTo(&pane));
    emit web->urlChanged(QUrl("https://example.org/post"));
    // A web URL was emitted just before, so this shows a new article hides the field by itself.
    show(makeArticle("Next"));
    EXPECT_FALSE(address->isVisibleTo(&pane));
}

TEST_F(ArticlePaneTest, PlayHandsOnTheFirstAudioOrVideoEnclosure) {
    // Builds a titled article with the given enclosures in insertion order.
    const auto withEnclosures =
        [](const std::vector<std::pair<const char*, VellumEnclosure::Kind>>& enclosures) {
            FeedItemArticlePtr article = makeArticle(QStringLiteral("Episode 7"));
            for (const auto& [url, kind] : enclosures)
                article->entry()->insertEnclosure(std::make_shared<VellumEnclosure>(QUrl(url), 10, kind));
            return article;
        };
    auto* play = outlet<QToolButton>("playButton");
    // The image comes first but is skipped; the first audio one, e7.mp3, is handed on with the
    // article's title, not the later video.
    show(withEnclosures({{"https://example.org/cover.jpg", VellumEnclosure::Kind::image},
                         {"https://example.org/e7.mp3", VellumEnclosure::Kind::audio},
                         {"https://example.org/e7.mp4", VellumEnclosure::Kind::video}}));
    ASSERT_TRUE(play->isVisibleTo(&pane));
    play->click();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played.front().first->url(), QUrl("https://example.org/e7.mp3"));
    EXPECT_EQ(played.front().second, "Episode 7");

    show(withEnclosures({{"https://example.org/cover.jpg", VellumEnclosure::Kind::image}}));
    EXPECT_FALSE(play->isVisibleTo(&pane));
    // Called directly with only an image enclosure; the button also stays hidden with no article,
    // and played keeps its one entry.
    pane.playArticleEnclosure();
    show(nullptr);
    EXPECT_FALSE(play->isVisibleTo(&pane));
    EXPECT_EQ(played.size(), 1u);
}

TEST_F(ArticlePaneTest, EveryButtonOfTheBarHasATooltipAndAnAccessibleName) {
    show(makeArticle());
    // At least five buttons must exist, and each needs a tooltip and a non-empty accessible name.
    const QList<QToolButton*> buttons = pane.findChildren<QToolButton*>();
    ASSERT_GE(buttons.size(), 5);
    for (QToolButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->toolTip().isEmpty());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(accessible);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
    }
}

TEST_F(ArticlePaneTest, APageTitleBecomesThePaneTitle) {
    show(makeArticle());
    pane.setWindowTitle("Entry");
    emit web->titleChanged("Page");
    EXPECT_EQ(pane.windowTitle(), "Page");
    // An empty page title leaves the last non-empty one in place.
    emit web->titleChanged(QString());
    EXPECT_EQ(pane.windowTitle(), "Page");
}

} // namespace

TEST_F(ArticlePaneTest, AnEngineThatFailsLeavesArticlesToTheWebBrowser) {
    show(makeArticle("First", "https://example.org/first"));
    ASSERT_EQ(web->history.size(), 1u);
    testsupport::StdoutCapture output;
    // The reason given here must come back unchanged from unavailableReason and inside the printed
    // line.
    emit web->engineFailed(QStringLiteral("the web engine's page process ended (exit code 9)"));
    // Runs pending events, so anything the pane queued in reply to the signal has run.
    testsupport::drainEvents();
    // The article shown opens in the browser, and so does every later one.
    show(makeArticle("Second", "https://example.org/second"));
    // The current article opened on failure, the second opens on show, and the one without a link
    // opens nothing, so opened holds exactly two links.
    show(makeArticle("No link"));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://example.org/first"), QUrl("https://example.org/second")}));
    ASSERT_NE(pane.webView(), nullptr);
    EXPECT_EQ(pane.webView()->unavailableReason(), "the web engine's page process ended (exit code 9)");
    EXPECT_EQ(output.text(),
              "The article pane cannot show articles (the web engine's page process ended (exit "
              "code 9)); they open in the web browser.\n");
}
