/*
 * Checks the application's menu and article actions against a fully built SystemEventsAppDelegate
 * whose outward effects are captured instead of performed. ActionsFixture puts recording doubles
 * into AppDelegate::Options before the app is built: the external opener, the windows and the
 * shift state are kept as raw pointers taken before ownership moves into the options, and StateLog
 * observes the feeds manager for read-state announcements. Each test builds subscriptions with
 * addFeed, drives one action, then compares the recorded URLs, window strings, unread count and
 * announcements. Alerts are found with shownAlert and answered with click, and the event loop is
 * drained after answering.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <gtest/gtest.h>

#include "support/alerttestsupport.h"
#include "app/actions/actionwindows.h"
#include "app/actions/applicationactions.h"
#include "app/actions/externalopener.h"
#include "app/actions/modifiersource.h"
#include "app/storyboardregistry.h"
#include "browser/feeds/feedsbrowserwindowcontroller.h"
#include "model/feedsmanager.h"
#include "model/preferencekeys.h"
#include "platform/notificationcenter.h"
#include "support/eventloop.h"
#include "system/systemeventstestsupport.h"
#include "ui/representedobject.h"

namespace {

// Clears the entry's links first, so the given URL becomes its only link; tests use this to
// replace the link addFeed gave an article.
void setLink(VellumEntry& entry, const QUrl& url) {
    entry.setLinks({});
    auto link = std::make_shared<VellumLink>();
    link->setUrl(url);
    entry.insertLink(link);
}

// Keeps every address it is asked to open as a string, in call order, so tests compare exact URL
// text and ordering.
class RecordingOpener : public ExternalOpener {
  public:
    void open(const QUrl& url) override { opened << url.toString(); }
    QStringList opened;
};

// An empty optional stands for no event that could tell the shift state; the shift test expects
// the preference alone to decide then.
class FakeModifiers : public ModifierSource {
  public:
    [[nodiscard]] std::optional<bool> isShiftHeld() const override { return shift; }
    std::optional<bool> shift = false;
};

// Turns each window request into one line ("browser …", "article …", "player …") so a whole
// sequence compares as one QStringList.
class RecordingWindows : public ActionWindows {
  public:
    QStringList shown;
    void showFeedsBrowser(const FeedPtr& selection) override { shown << "browser " + selection->name(); }
    void showArticleWindow(const FeedItemArticlePtr& article) override {
        shown << "article " + article->entry()->title();
    }
    void showEnclosure(const VellumEnclosurePtr& enclosure, const QString& title) override {
        shown << "player " + enclosure->url().toString() + " " + title;
    }
};

// The subscriptions each read-state announcement of the library names.
class StateLog : public FeedTreeObserver {
  public:
    // Counts calls, not items: one call naming two subscriptions leaves announcements at 1 and two
    // pointers in updated.
    void articleStatesDidChange(const std::vector<FeedItemPtr>& items) override {
        ++announcements;
        for (const FeedItemPtr& item : items)
            updated.push_back(item.get());
    }
    // The pointers are only compared for identity against FeedItemPtr::get(), never dereferenced.
    std::vector<const void*> updated;
    int announcements = 0;
};

// Every instance owns fresh defaults and a fresh temporary library folder, so each loop iteration
// in the tests starts from an empty library.
struct ActionsFixture {
    TestDefaults defaults;
    CountingSessions sessions;
    QTemporaryDir library;
    // Non-owning; set in the constructor before the owning pointers move into the options, so
    // tests can still reach the doubles.
    RecordingOpener* opener = nullptr;
    FakeModifiers* modifiers = nullptr;
    RecordingWindows* windows = nullptr;
    std::unique_ptr<SystemEventsAppDelegate> app;
    StateLog states;
    // Alias into states so tests can read and clear f.updated directly.
    std::vector<const void*>& updated = states.updated;

    ActionsFixture() {
        AppDelegate::Options options{&*defaults, sessions.factory(), "http://127.0.0.1/default.xml",
                                     library.path()};
        auto recording = std::make_unique<RecordingOpener>();
        opener = recording.get();
        options.externalOpener = std::move(recording);
        auto fake = std::make_unique<FakeModifiers>();
        modifiers = fake.get();
        options.modifierSource = std::move(fake);
        auto recordingWindows = std::make_unique<RecordingWindows>();
        windows = recordingWindows.get();
        options.windows = std::move(recordingWindows);
        options.systemEvents = std::make_unique<FakeSystemEvents>();
        // The notifier gets the same defaults, a recording notification sink and a factory of fake
        // speech engines.
        options.feedEventNotifier =
            std::make_unique<FeedEventNotifier>(*defaults, std::make_unique<RecordingNotifications>(),
                                                [] { return std::make_unique<FakeSpeechEngine>(); });
        app = std::make_unique<SystemEventsAppDelegate>(std::move(options));
        // The observer is removed in the destructor body, which runs before the members: states is
        // declared after app, so it is destroyed first, and app must not still hold it then.
        app->feedsManager().addObserver(states);
    }
    ~ActionsFixture() { app->feedsManager().removeObserver(states); }

    // A subscription whose articles link to http://127.0.0.1/<name>/<i>.
    FeedItemPtr addFeed(const QString& name, int unread, int read = 0) {
        FeedItemPtr item = makeFeedItem(sessions, name);
        std::vector<FeedItemArticlePtr> articles;
        for (int i = 0; i < unread + read; ++i) {
            auto entry = std::make_shared<VellumEntry>();
            entry->setTitle(name + QString::number(i));
            setLink(*entry, QUrl(QString("http://127.0.0.1/%1/%2").arg(name).arg(i)));
            entry->setState(i < unread ? VellumEntry::State::unread : VellumEntry::State::read);
            articles.push_back(std::make_shared<FeedItemArticle>(entry, item));
        }
        item->setArticles(articles);
        app->feedsManager().appendFeeds({item});
        return item;
    }
    // Counts unread articles across the whole library, groups included.
    int unread() { return int(app->feedsManager().articles(ArticleStateFilter::unread).size()); }
};

} // namespace

// Runs every combination of four or five unread articles, warning off or on, and both answers;
// only warning on with five articles is expected to ask.
TEST(AppActions, OpenAllUnreadAsksFromFiveArticlesWhenWarned) {
    for (int count : {4, 5})
        for (bool warn : {false, true})
            for (const char* answer : {"Yes", "Cancel"}) {
                SCOPED_TRACE(testing::Message() << count << " articles, warn " << warn << ", " << answer);
                ActionsFixture f;
                f.defaults->setValue(preferencekeys::warnWhenOpeningArticles, warn);
                // Subscription a gets count - 2 unread plus one read article and b two unread, so
                // count unread in all; for count 5 that is 3 + 2, while the extra read article
                // must not push count 4 over the threshold.
                f.addFeed("a", count - 2, 1);
                f.addFeed("b", 2);
                f.app->actions().performMenuAction(MenuAction::openAllUnreadArticles, nullptr);
                const bool asks = warn && count == 5;
                QMessageBox* box = shownAlert();
                ASSERT_EQ(box != nullptr, asks);
                if (asks) {
                    EXPECT_EQ(box->text(), "Open Articles?");
                    EXPECT_EQ(box->informativeText(),
                              "You are about to open 5 articles. Do you want to continue?");
                    // Nothing opens while the question is still up.
                    EXPECT_TRUE(f.opener->opened.isEmpty());
                    click(*box, answer);
                    // Lets the answer's handling finish before the results are read.
                    testsupport::drainEvents();
                }
                const bool opens = !asks || QString(answer) == "Yes";
                EXPECT_EQ(f.opener->opened.size(), opens ? count : 0);
                EXPECT_EQ(f.unread(), opens ? 0 : count);
                if (opens) {
                    // Library order decides: a's first article is opened first.
                    EXPECT_EQ(f.opener->opened.front(), "http://127.0.0.1/a/0");
                    // Both subscriptions come back in a single announcement rather than one per
                    // article or per subscription.
                    EXPECT_EQ(f.updated.size(), 2u); // each subscription touched, in one announcement
                    EXPECT_EQ(f.states.announcements, 1);
                }
            }
}

// Each row is checked twice: directly through isOpenableWebURL and through the action, where a
// link that may not open leaves its article unread. The scheme is matched without regard to case,
// and an http URL with no host is refused.
TEST(AppActions, OnlyWebLinksOpenAndOthersStayUnread) {
    struct Row {
        const char* url;
        bool opens;
    } rows[] = {
        {"http://127.0.0.1/a", true},        {"HTTPS://127.0.0.1/a", true},
        {"file:///etc/passwd", false},       {"smb://host/share", false},
        {"file:///home/u/x.desktop", false}, {"javascript:alert(1)", false},
        {"http:///nohost", false},           {"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(isOpenableWebURL(QUrl(row.url)), row.opens);
        ActionsFixture f;
        FeedItemPtr item = f.addFeed("a", 1);
        setLink(*item->articles()[0]->entry(), QUrl(row.url));
        f.app->actions().openAllUnreadArticles(nullptr);
        EXPECT_EQ(f.opener->opened.size(), row.opens ? 1 : 0);
        EXPECT_EQ(f.unread(), row.opens ? 0 : 1);
    }
}

// Without a represented object the action covers the whole library, grouped subscriptions
// included. b has nothing unread, so only a and inner are announced; the group itself is not
// listed.
TEST(AppActions, MarkAllWithoutAnObjectMarksTheLibraryAndAnnouncesWhatChanged) {
    ActionsFixture f;
    FeedItemPtr a = f.addFeed("a", 2);
    FeedItemPtr b = f.addFeed("b", 0, 1);
    FeedItemPtr inner = makeFeedItem(f.sessions, "inner", {{"i"}});
    auto group = makeGroup("g", {inner});
    f.app->feedsManager().appendFeeds({group});
    f.app->actions().markArticles(nullptr, ArticleStateFilter::read);
    EXPECT_EQ(f.unread(), 0);
    EXPECT_EQ(f.updated, (std::vector<const void*>{a.get(), inner.get()}));
    EXPECT_EQ(f.states.announcements, 1);
    // With a feed: only that one.
    f.updated.clear();
    // The feed travels as the QAction's represented object, the way a menu item carries it.
    QAction item;
    setRepresentedObject(&item, FeedPtr(a));
    f.app->actions().performMenuAction(MenuAction::markArticlesAsUnread, &item);
    EXPECT_EQ(f.app->feedsManager().articles(ArticleStateFilter::unread).size(), 2u);
    // Only a is announced, and both its articles are unread again.
    EXPECT_EQ(f.updated, std::vector<const void*>{a.get()});
}

// Combines the opening preference index, the kind of enclosure and the article's state; "orphan"
// is an unread article detached from its subscription. Only index 1 with an audio enclosure goes
// to the player; images, no enclosure, or index 0 open the link instead.
TEST(AppActions, ShowArticleOpensTheMediaOrTheLinkAndMarksItRead) {
    enum class Enclosure { none, audio, image };
    for (int index : {0, 1})
        for (Enclosure enclosure : {Enclosure::none, Enclosure::audio, Enclosure::image})
            for (const char* state : {"unread", "read", "orphan"}) {
                SCOPED_TRACE(testing::Message()
                             << "index " << index << " enclosure " << int(enclosure) << " " << state);
                ActionsFixture f;
                f.defaults->setValue(preferencekeys::articlesOpensSelectedIndex, index);
                FeedItemPtr item =
                    f.addFeed("a", QString(state) == "read" ? 0 : 1, QString(state) == "read" ? 1 : 0);
                FeedItemArticlePtr article = item->articles()[0];
                if (QString(state) == "orphan")
                    article->setFeedItem({});
                if (enclosure != Enclosure::none) {
                    article->entry()->insertEnclosure(std::make_shared<VellumEnclosure>(
                        QUrl("http://127.0.0.1/media"), 1,
                        enclosure == Enclosure::audio ? VellumEnclosure::Kind::audio
                                                      : VellumEnclosure::Kind::image));
                }
                f.app->actions().showArticle(article);
                const bool plays = index == 1 && enclosure == Enclosure::audio;
                EXPECT_EQ(f.windows->shown,
                          plays ? QStringList{"player http://127.0.0.1/media a0"} : QStringList());
                EXPECT_EQ(f.opener->opened, plays ? QStringList() : QStringList{"http://127.0.0.1/a/0"});
                // Articles still belonging to a subscription end up read; the orphan keeps its
                // unread state.
                EXPECT_EQ(article->entry()->state(), QString(state) == "unread" || QString(state) == "read"
                                                         ? VellumEntry::State::read
                                                         : VellumEntry::State::unread);
                // Only an unread-to-read change inside a subscription is announced; an already
                // read article or an orphan gives none.
                EXPECT_EQ(f.updated.size(), QString(state) == "unread" ? 1u : 0u);
            }
}

// Opening in the app is the preference flipped by shift: false/true or true/false gives in-app,
// equal values give outside; with no shift information the preference decides.
TEST(AppActions, ShiftInvertsWhereArticlesAndFeedsOpen) {
    struct Row {
        bool preference;
        std::optional<bool> shift; // none: no event could tell
        bool inApp;
    } rows[] = {{false, false, false}, {false, true, true},        {true, false, true},
                {true, true, false},   {true, std::nullopt, true}, {false, std::nullopt, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "preference " << row.preference << " shift " << (row.shift ? int(*row.shift) : -1));
        ActionsFixture f;
        f.modifiers->shift = row.shift;
        f.defaults->setValue(preferencekeys::allowFBOpenArticles, row.preference);
        f.defaults->setValue(preferencekeys::allowFBOpenFeed, row.preference);
        FeedItemPtr item = f.addFeed("a", 1);
        auto site = std::make_shared<VellumLink>();
        site->setUrl(QUrl("https://127.0.0.1/site"));
        // Gives the subscription a site link, which is what opening the feed outside the app sends
        // to the opener.
        item->vellumSession().feed()->links().push_back(site);
        f.app->actions().openArticle(item->articles()[0]);
        f.app->actions().openFeed(item);
        // Articles open before feeds, matching the call order above.
        EXPECT_EQ(f.windows->shown, row.inApp ? QStringList({"article a0", "browser a"}) : QStringList());
        EXPECT_EQ(f.opener->opened, row.inApp
                                        ? QStringList()
                                        : QStringList({"http://127.0.0.1/a/0", "https://127.0.0.1/site"}));
    }
    // A group always opens in the feeds browser.
    ActionsFixture f;
    // With shift left false and the preferences at their defaults, the group still goes to the
    // feeds browser.
    f.app->actions().openFeed(makeGroup("g", {}));
    EXPECT_EQ(f.windows->shown, QStringList{"browser g"});
}

// With no object the items judge the whole library; with a feed, only that feed's articles.
TEST(AppActions, ValidationFollowsTheArticlesLeft) {
    ActionsFixture f;
    FeedItemPtr allRead = f.addFeed("r", 0, 2);
    f.addFeed("u", 1);
    QAction none, readFeed;
    setRepresentedObject(&readFeed, FeedPtr(allRead));
    EXPECT_TRUE(f.app->actions().validateMenuItem(MenuAction::markArticlesAsRead, none));
    EXPECT_TRUE(f.app->actions().validateMenuItem(MenuAction::openAllUnreadArticles, none));
    // Every article of r is read, so there is nothing to mark read or open.
    EXPECT_FALSE(f.app->actions().validateMenuItem(MenuAction::markArticlesAsRead, readFeed));
    EXPECT_FALSE(f.app->actions().validateMenuItem(MenuAction::openAllUnreadArticles, readFeed));
    EXPECT_TRUE(f.app->actions().validateMenuItem(MenuAction::markArticlesAsUnread, readFeed));
    EXPECT_TRUE(f.app->actions().validateMenuItem(MenuAction::showFeedsBrowser, none));
    // Once everything is unread, "mark as unread" has nothing left to do.
    f.app->actions().markArticles(nullptr, ArticleStateFilter::unread);
    EXPECT_FALSE(f.app->actions().validateMenuItem(MenuAction::markArticlesAsUnread, none));
}

// Uses a real feeds browser window: the item is enabled unless the window is visible and not
// minimised.
TEST(AppActions, FeedsBrowserItemIsEnabledUnlessTheWindowIsOnScreen) {
    SystemEventsFixture f;
    f.app->registerSystemObservers();
    QAction none;
    EXPECT_TRUE(f.app->actions().validateMenuItem(MenuAction::showFeedsBrowser, none)) << "no window yet";
    f.app->actions().performMenuAction(MenuAction::showFeedsBrowser, nullptr);
    FeedsBrowserWindowController* browser = storyboard::existingFeedsBrowserWindowController();
    ASSERT_TRUE(browser && browser->isVisible());
    EXPECT_FALSE(f.app->actions().validateMenuItem(MenuAction::showFeedsBrowser, none));

    // Minimised it is still "visible" to Qt; the item brings it back.
    browser->setWindowState(browser->windowState() | Qt::WindowMinimized);
    EXPECT_TRUE(f.app->actions().validateMenuItem(MenuAction::showFeedsBrowser, none));
    f.app->actions().performMenuAction(MenuAction::showFeedsBrowser, nullptr);
    EXPECT_FALSE(browser->isMinimized());
    EXPECT_FALSE(f.app->actions().validateMenuItem(MenuAction::showFeedsBrowser, none));

    // A hidden window enables the item again.
    browser->hide();
    EXPECT_TRUE(f.app->actions().validateMenuItem(MenuAction::showFeedsBrowser, none));
}
