/*
 * Builds a gtest fixture around the add-feed window, with its feed and group pages, over a private
 * FeedsManager, a loopback HTTP server and a reachability fake built as online. Both pages get an
 * environment whose callbacks count saves, record alerts, record feeds to show, and open feed
 * sessions against the shared reachability fake. The constructor hooks a change log into the
 * manager. It also listens for the add and update notifications, keeping the name and sender of
 * each. Tests call present or typeAndSubmit, let late answers arrive with waitFor, then check the
 * recorders. Teardown destroys the window first, then unhooks the log and stops subscriptions
 * before draining events.
 */
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "VellumParser/vellumsession.h"
#include "browser/addfeed/newfeedgroupviewcontroller.h"
#include "browser/addfeed/newfeeditemviewcontroller.h"
#include "browser/addfeed/newfeedwindowcontroller.h"
#include "model/feedsmanager.h"
#include "model/refreshtimer.h"
#include "model/vellumfeedsession.h"
#include "platform/notificationcenter.h"
#include "support/eventloop.h"
#include "support/fakereachability.h"
#include "support/httptestserver.h"
#include "model/notificationnames.h"

// An alert the sheets asked for.
struct RecordedAlert {
    // Copied from the alert's message and informative texts, with the mode the sheet asked to show
    // it in.
    QString message;
    QString information;
    SheetAlertMode mode;
};

// What the sheets' library announced that the sync path follows: entries added, edited.
class ChangeLog : public FeedTreeObserver {
  public:
    // The range is inclusive: first 2 and last 4 add 3.
    void feedsWereInserted(const FeedGroupPtr&, int first, int last) override { added += last - first + 1; }
    void feedWasEdited(const FeedPtr&) override { ++edited; }
    int added = 0;
    int edited = 0;
};

// The shared window with both pages over a library of its own, a loopback server,
// and a presenter that records alerts instead of showing them.
class SheetTest : public ::testing::Test {
  protected:
    SheetTest() {
        // Registered before any page exists, so inserts from the first submit are counted; the
        // destructor removes it.
        manager.addObserver(changes);
        for (const QString& name :
             {notificationnames::newFeedDidAddFeed, notificationnames::newFeedDidUpdateFeed}) {
            // The observation handles are kept in observations for the fixture's lifetime.
            observations.push_back(
                center.addObserver(name, nullptr, [this](const platform::Notification& note) {
                    // Only the name and sender pointer are kept; postedCount filters them by name.
                    posted.emplace_back(note.name, note.object);
                }));
        }
        // Default route, so a test that types the server's /feed.xml address gets a valid one-item
        // channel titled Local feed.
        server.setRoute("/feed.xml", testsupport::HttpResponseScript::ok(rss("Local feed")));
    }

    ~SheetTest() override {
        // The window goes first, while the manager, center and recorders its pages were given
        // through environment() still exist.
        window.reset();
        manager.removeObserver(changes);
        // Stops the subscriptions of the feeds manager.feeds() returns, so no session keeps
        // fetching into teardown.
        manager.stopSubscriptions(manager.feeds());
        // The sessions' network objects go while the application still exists.
        testsupport::drainEvents();
    }

    static QByteArray rss(const QString& title) {
        // The title is spliced in as UTF-8 without escaping, so callers pass plain text with no
        // markup characters.
        return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>" + title.toUtf8() +
               "</title><link>http://127.0.0.1/</link><item><title>one</title>"
               "<link>http://127.0.0.1/one</link></item></channel></rss>";
    }

    // Each call builds a fresh environment, and both page factories call it, so the two pages
    // share the same manager, center and recorders.
    NewFeedEnvironment environment() {
        return NewFeedEnvironment{manager,
                                  center,
                                  [this] { ++saves; },
                                  [this](const AlertPresenter::Alert& alert, SheetAlertMode mode, QWidget*) {
                                      // Only the two texts and the mode are kept; the parent
                                      // widget is ignored.
                                      alerts.push_back({alert.messageText, alert.informativeText, mode});
                                  },
                                  [this](const QUrl& url) {
                                      // Every session shares the fixture's reachability fake.
                                      return std::make_shared<VellumFeedSession>(
                                          VellumSession::create(url, reachability));
                                  },
                                  [this](const FeedPtr& feed) { shownFeeds.push_back(feed); }};
    }

    // Dereferenced without a check, so these are for use once the window has its pages.
    NewFeedItemViewController& itemPage() { return *window->newFeedItemViewController(); }
    NewFeedGroupViewController& groupPage() { return *window->newFeedGroupViewController(); }

    // The shell's presentation, with no window active unless one is given.
    void present(NewFeedWindowController::Kind kind, QWidget* activeWindow = nullptr) {
        // Order as the shell does it: set the kind, show its child page, then present over
        // activeWindow.
        window->setKind(std::move(kind));
        window->showChildViewController();
        window->present(activeWindow);
    }

    template <typename T = QLineEdit> T& field(QWidget& page, const char* name) {
        // Looked up by object name; a miss records a failure naming the object.
        T* found = page.findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return *found;
    }
    static void press(QWidget& page, const char* button) {
        auto* found = page.findChild<QPushButton*>(QString::fromLatin1(button));
        // ASSERT_TRUE in a void helper returns from this helper only; the calling test goes on.
        ASSERT_TRUE(found) << button;
        found->click();
    }

    // Adds: types `address` into the feed page, picks `rate` (0: as offered) and presses OK.
    void typeAndSubmit(const QString& address, const QString& name = {}, int rate = 0) {
        present(NewFeedWindowController::Kind::item());
        field(itemPage(), "urlTextField").setText(address);
        field(itemPage(), "nameTextField").setText(name);
        // Zero or less leaves the offered choice; otherwise the item whose data equals rate is
        // picked, and findData gives -1 when none does, which leaves no item selected.
        if (rate > 0) {
            auto& rates = field<QComboBox>(itemPage(), "refreshRatePopupButton");
            rates.setCurrentIndex(rates.findData(rate));
        }
        press(itemPage(), "okButton");
    }

    // "/slow.xml": a feed that answers after `delayMs`.
    void serveSlowFeed(int delayMs) {
        testsupport::HttpResponseScript slow = testsupport::HttpResponseScript::ok(rss("Slow"));
        // For example, serveSlowFeed(2000) makes /slow.xml answer two seconds after each request.
        slow.delayMs = delayMs;
        server.setRoute("/slow.xml", slow);
    }
    // Runs the event loop for `ms`, so late answers arrive.
    static void waitFor(int ms) {
        QElapsedTimer waited;
        waited.start();
        // The condition turns true only after ms elapse; the extra 1000 ms keeps the timeout from
        // ending the wait first.
        testsupport::waitUntil([&] { return waited.elapsed() > ms; }, ms + 1000);
    }

    [[nodiscard]] int postedCount(const QString& name) const {
        return static_cast<int>(std::count_if(posted.begin(), posted.end(),
                                              [&](const auto& note) { return note.first == name; }));
    }

    testsupport::HttpTestServer server;
    std::shared_ptr<testsupport::FakeReachability> reachability =
        std::make_shared<testsupport::FakeReachability>(true);
    FeedsManager manager;
    platform::NotificationCenter center;
    std::vector<platform::NotificationCenter::Observation> observations;
    // Name and sender of each add or update notification, in posting order.
    std::vector<std::pair<QString, const void*>> posted;
    std::vector<RecordedAlert> alerts;
    std::vector<FeedPtr> shownFeeds; // selected in the feeds browser
    // Bumped by the environment's save callback.
    int saves = 0;
    ChangeLog changes;
    // Declared last, so it is built after, and destroyed before, everything its pages reference;
    // each page factory builds its page with environment().
    std::unique_ptr<NewFeedWindowController> window = std::make_unique<NewFeedWindowController>(
        NewFeedWindowController::Pages{[this] { return new NewFeedItemViewController(environment()); },
                                       [this] { return new NewFeedGroupViewController(environment()); }});
};
