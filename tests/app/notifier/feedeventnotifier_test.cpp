/*
 * Tests FeedEventNotifier against fakes: RecordingNotifications keeps each visual notice as a
 * title and text pair, and a FakeSpeechEngine, made by a factory the notifier calls only when it
 * first speaks, records what is said. The tests cover which preferences switch each channel on,
 * how a feed's name is chosen, how events arriving within the coalescing window merge into one
 * summary per kind, the ordered speech queue with its watchdog for a silent engine, bounds on the
 * voice index, and failures travelling from a feed item through AppDelegate and the dispatcher.
 * Settling means waiting until the notifier has no pending events, that is until the window has
 * closed.
 */
#include <gtest/gtest.h>

#include "app/appdelegate.h"
#include "app/notifier/feedeventnotifier.h"
#include "menutestsupport.h"
#include "model/preferencekeys.h"
#include "notifierfakes.h"
#include "support/eventloop.h"
#include "ui/uisyncdispatcher.h"

namespace {

// A notifier over fakes; the engine is made when the notifier first speaks.
struct NotifierFixture {
    // Preferences the tests change after construction; the notifier reads them per event, so a
    // change takes effect at the next event.
    TestDefaults defaults;
    // Borrowed pointers into objects the notifier owns, valid only while notifier lives.
    RecordingNotifications* notifications = nullptr;
    // Null until the factory runs on the first utterance.
    FakeSpeechEngine* engine = nullptr;
    int enginesMade = 0;
    std::unique_ptr<FeedEventNotifier> notifier;

    // Both channels and both event kinds start switched on, with voice index 0.
    explicit NotifierFixture(bool visual = true, bool speech = true,
                             const QStringList& voices = {"Alice", "Bob"}) {
        defaults->setValue(preferencekeys::useVisualNotifications, visual);
        defaults->setValue(preferencekeys::useSpeechNotifications, speech);
        defaults->setValue(preferencekeys::notifyOnNewArticles, true);
        defaults->setValue(preferencekeys::notifyOnOtherError, true);
        defaults->setValue(preferencekeys::speechVoiceIndex, 0);
        auto sender = std::make_unique<RecordingNotifications>();
        notifications = sender.get();
        // The factory captures this, so the fixture must outlive the notifier; notifier is the
        // last member and so is destroyed first.
        notifier = std::make_unique<FeedEventNotifier>(*defaults, std::move(sender), [this, voices] {
            ++enginesMade;
            auto made = std::make_unique<FakeSpeechEngine>(voices);
            engine = made.get();
            return made;
        });
        // A 20 ms quiet window and a 200 ms longest wait keep settle() short; later tests narrow
        // or widen them.
        notifier->setCoalescingWindow(std::chrono::milliseconds(20), std::chrono::milliseconds(200));
    }
    // Empty while no engine has been made, which the tests read as nothing spoken.
    [[nodiscard]] QStringList spoken() const { return engine ? engine->spokenTexts() : QStringList(); }
    // Lets the coalescing window end.
    void settle() const {
        EXPECT_TRUE(testsupport::waitUntil([this] { return !notifier->hasPendingEvents(); }));
    }
};

// Builds unread plus read articles for item, unread ones first; for example (item, 1, 2) gives one
// unread entry and two read ones, and only the first counts as new.
std::vector<FeedItemArticlePtr> newArticles(const FeedItemPtr& item, int unread, int read = 0) {
    std::vector<FeedItemArticlePtr> articles;
    for (int i = 0; i < unread + read; ++i) {
        auto entry = std::make_shared<VellumEntry>();
        entry->setState(i < unread ? VellumEntry::State::unread : VellumEntry::State::read);
        articles.push_back(std::make_shared<FeedItemArticle>(entry, item));
    }
    return articles;
}

} // namespace

// Runs all 24 combinations of the two channel switches, the new-articles switch and unread counts
// 0, 1 and 3, each with two read articles added.
TEST(FeedEventNotifier, NewArticlesReachEachSwitchedOnChannelWithTheUnreadCount) {
    CountingSessions sessions;
    FeedItemPtr item = makeFeedItem(sessions, "Tech News");
    for (bool visual : {false, true})
        for (bool speech : {false, true})
            for (bool notifyOnNew : {false, true})
                for (int unread : {0, 1, 3}) {
                    SCOPED_TRACE(testing::Message()
                                 << "visual " << visual << " speech " << speech << " notifyOnNew "
                                 << notifyOnNew << " unread " << unread);
                    NotifierFixture f(visual, speech);
                    f.defaults->setValue(preferencekeys::notifyOnNewArticles, notifyOnNew);
                    // Articles already read (restored states) never count.
                    f.notifier->notifyNewArticles(item, newArticles(item, unread, 2));
                    f.settle();

                    // For example, notifyOnNew true with unread 0 announces nothing: no notice, no
                    // speech and no engine.
                    const bool announced = notifyOnNew && unread > 0;
                    // Only 1 or 3 reach this text when something is announced; the singular
                    // wording is used for exactly 1.
                    const QString text =
                        unread == 1 ? "Tech News has 1 new article." : "Tech News has 3 new articles.";
                    if (announced && visual) {
                        ASSERT_EQ(f.notifications->delivered.size(), 1u);
                        EXPECT_EQ(f.notifications->delivered[0].first, "Tech News has new articles!");
                        EXPECT_EQ(f.notifications->delivered[0].second, text);
                    } else {
                        EXPECT_TRUE(f.notifications->delivered.empty());
                    }
                    // The title is never spoken.
                    EXPECT_EQ(f.spoken(), announced && speech ? QStringList{text} : QStringList());
                    // No engine is made before something is spoken.
                    EXPECT_EQ(f.enginesMade, announced && speech ? 1 : 0);
                }
}

TEST(FeedEventNotifier, NamesAreInsertedAsWrittenAndFallBackToTheFeedTitleThenTheHost) {
    struct Row {
        const char* what;
        QString storedName;
        QString feedTitle;
        QString newTitle, newText, errorTitle, errorText;
    } rows[] = {
        {"placeholders in the name", "50% off %1 %2", "", "50% off %1 %2 has new articles!",
         "50% off %1 %2 has 1 new article.", "50% off %1 %2 could not be updated because of an error.",
         "An error occurred while accessing 50% off %1 %2."},
        {"empty stored name", "", "Parsed Title", "Parsed Title has new articles!",
         "Parsed Title has 1 new article.", "Parsed Title could not be updated because of an error.",
         "An error occurred while accessing Parsed Title."},
        // One that never loaded: its address's host, never a blank.
        {"neither name nor title", "", "", "127.0.0.1 has new articles!", "127.0.0.1 has 1 new article.",
         "127.0.0.1 could not be updated because of an error.",
         "An error occurred while accessing 127.0.0.1."},
    };
    // The first row's percent signs and %1 %2 would be replaced if the name went through a further
    // arg() pass; they must come out unchanged.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CountingSessions sessions;
        FeedItemPtr item = makeFeedItem(sessions, row.storedName);
        // The stored name comes first, then this parsed title; when both are empty the row expects
        // the host 127.0.0.1.
        item->vellumSession().feed()->setTitle(row.feedTitle);
        NotifierFixture f(true, true);
        f.notifier->notifyNewArticles(item, newArticles(item, 1));
        // One new-articles event and one error within the same window still make two notices,
        // since each kind is summed on its own.
        f.notifier->notifyError(item);
        f.settle();
        ASSERT_EQ(f.notifications->delivered.size(), 2u);
        EXPECT_EQ(f.notifications->delivered[0], std::make_pair(row.newTitle, row.newText));
        EXPECT_EQ(f.notifications->delivered[1], std::make_pair(row.errorTitle, row.errorText));
        // Both texts were queued; the first utterance must end before the second one is spoken.
        f.engine->finish();
        EXPECT_EQ(f.spoken(), QStringList({row.newText, row.errorText}));
    }
}

TEST(FeedEventNotifier, ErrorsOnlyWhenSwitchedOn) {
    CountingSessions sessions;
    FeedItemPtr item = makeFeedItem(sessions, "Feed");
    NotifierFixture f(true, true);
    f.defaults->setValue(preferencekeys::notifyOnOtherError, false);
    f.notifier->notifyError(item);
    // Checked without settling: a switched-off error is never queued for the window.
    EXPECT_FALSE(f.notifier->hasPendingEvents());
    EXPECT_TRUE(f.notifications->delivered.empty());
    EXPECT_TRUE(f.spoken().isEmpty());
}

TEST(FeedEventNotifier, SpeechQueueSpeaksInOrderAndDrainsAfterSpeechIsSwitchedOff) {
    // Speech only, so visual notices play no part.
    NotifierFixture f(false, true);
    f.notifier->speak("one");
    f.notifier->speak("two");
    f.notifier->speak("three");
    f.notifier->speak("four");
    // Nothing cuts the first utterance off.
    EXPECT_EQ(f.spoken(), QStringList({"one"}));
    // Three wait behind the utterance that is still going.
    EXPECT_EQ(f.notifier->speechQueue().size(), 3u);

    // Texts queued while speech was on are still spoken; new ones are dropped.
    f.defaults->setValue(preferencekeys::useSpeechNotifications, false);
    // Refused at once because speech is off when asked; the three queued earlier are still spoken.
    f.notifier->speak("dropped");
    f.engine->finish(); // Ready
    // Each finish() starts exactly the next queued text, in the order queued.
    EXPECT_EQ(f.spoken(), QStringList({"one", "two"}));
    f.engine->finish(); // an engine error ends an utterance the same way
    f.engine->finish();
    f.engine->finish();
    EXPECT_EQ(f.spoken(), QStringList({"one", "two", "three", "four"}));
    EXPECT_TRUE(f.notifier->speechQueue().empty());
    EXPECT_FALSE(f.notifier->isSpeaking());
    // One engine serves the whole queue; it is made once and kept.
    EXPECT_EQ(f.enginesMade, 1);
}

TEST(FeedEventNotifier, ASilentEngineDoesNotHoldTheQueue) {
    NotifierFixture f(false, true);
    // Shortens the watchdog so an utterance that is never reported as ended is given up within the
    // test's wait.
    f.notifier->setSpeechWatchdogBase(std::chrono::milliseconds(20));
    f.notifier->speak("never reported");
    f.notifier->speak("next");
    // The engine never reports the end of the first utterance.
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.spoken().size() == 2; }));
    EXPECT_EQ(f.spoken(), QStringList({"never reported", "next"}));
}

TEST(FeedEventNotifier, VoiceIndexOutsideTheListSpeaksWithTheDefaultVoice) {
    struct Row {
        qint64 index;
        std::optional<qsizetype> voice;
    } rows[] = {{0, 0}, {1, 1}, {2, std::nullopt}, {-1, std::nullopt}, {1000000000000, std::nullopt}};
    // Indexes 0 and 1 pick that voice; 2, one past the end, -1 and a value beyond 32 bits leave
    // the voice unset, which means the engine's default.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        NotifierFixture f(false, true, {"Alice", "Bob"});
        // Set after construction, since the index is read when speaking.
        f.defaults->setValue(preferencekeys::speechVoiceIndex, row.index);
        f.notifier->speak("hello");
        // With speech on, a single speak() makes the engine and starts speaking at once.
        ASSERT_EQ(f.engine->utterances.size(), 1u);
        EXPECT_EQ(f.engine->utterances[0].voice, row.voice);
    }
    NotifierFixture f(false, true, {"Alice", "Bob"});
    // The names are listed as the engine gives them, in its order.
    EXPECT_EQ(f.notifier->availableVoiceNames(), QStringList({"Alice", "Bob"}));
}

TEST(FeedEventNotifier, FailuresReachTheNotifierThroughTheDispatcherExceptAReplacedFetch) {
    TestDefaults defaults;
    defaults->setValue(preferencekeys::useVisualNotifications, true);
    defaults->setValue(preferencekeys::notifyOnOtherError, true);
    auto sender = std::make_unique<RecordingNotifications>();
    RecordingNotifications& notifications = *sender;
    CountingSessions sessions;
    QTemporaryDir library;
    AppDelegate::Options options{&*defaults, sessions.factory(), "http://127.0.0.1/default.xml",
                                 library.path()};
    options.feedEventNotifier = std::make_unique<FeedEventNotifier>(
        *defaults, std::move(sender), [] { return std::make_unique<FakeSpeechEngine>(); });
    // Zero for both lengths lets the batch close as soon as the event loop runs, so the wait below
    // stays short.
    options.feedEventNotifier->setCoalescingWindow(std::chrono::milliseconds(0),
                                                   std::chrono::milliseconds(0));
    AppDelegate app(std::move(options));
    FeedItemPtr item = makeFeedItem(sessions, "Feed");
    // The dispatcher is the delegate through which the item's failures reach the app's notifier.
    item->setDelegate(UISyncDispatcher::shared());

    // A second start cancels the running transfer; only the newer one may report.
    item->handleFailure(VellumSessionError::connection(
        VellumSessionError::Underlying{VellumSessionError::replacedCode, "Operation canceled"}));
    EXPECT_FALSE(app.feedEventNotifier().hasPendingEvents());
    // Any other underlying code, 4 here, is an ordinary failure and is reported.
    item->handleFailure(
        VellumSessionError::connection(VellumSessionError::Underlying{4, "Operation timed out"}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app.feedEventNotifier().hasPendingEvents(); }));
    ASSERT_EQ(notifications.delivered.size(), 1u);
    // One failed feed gets the per-feed text that names it.
    EXPECT_EQ(notifications.delivered[0].second, "An error occurred while accessing Feed.");
}

TEST(FeedEventNotifier, EventsThatArriveTogetherAreToldAsOneSummary) {
    CountingSessions sessions;
    const FeedItemPtr tech = makeFeedItem(sessions, "Tech News");
    const FeedItemPtr sport = makeFeedItem(sessions, "Sport");
    const FeedItemPtr local = makeFeedItem(sessions, "Local");
    using Notice = std::pair<QString, QString>;
    struct Row {
        const char* what;
        std::function<void(FeedEventNotifier&)> burst;
        std::vector<Notice> expected;
    } rows[] = {
        {"three feeds with news",
         [&](FeedEventNotifier& n) {
             // 300 + 11 + 1 = 312 unread articles; Tech News's 4 read ones do not count.
             n.notifyNewArticles(tech, newArticles(tech, 300, 4));
             n.notifyNewArticles(sport, newArticles(sport, 11));
             n.notifyNewArticles(local, newArticles(local, 1));
         },
         {{"3 feeds have new articles!", "312 new articles in 3 feeds."}}},
        {"one feed refreshed twice keeps its own texts",
         [&](FeedEventNotifier& n) {
             n.notifyNewArticles(tech, newArticles(tech, 1));
             // Both refreshes of one feed add up, 1 + 2 = 3, and a single feed keeps the per-feed
             // wording.
             n.notifyNewArticles(tech, newArticles(tech, 2));
         },
         {{"Tech News has new articles!", "Tech News has 3 new articles."}}},
        {"a feed whose new articles are all read does not count",
         [&](FeedEventNotifier& n) {
             n.notifyNewArticles(tech, newArticles(tech, 1));
             // Sport brings 0 unread, so only Tech News counts and the single-feed texts apply.
             n.notifyNewArticles(sport, newArticles(sport, 0, 5));
         },
         {{"Tech News has new articles!", "Tech News has 1 new article."}}},
        {"failures are summed apart from news",
         [&](FeedEventNotifier& n) {
             // Errors from Sport and Local and news from Tech News and Local give two summaries,
             // news first even though Sport's error came first; Local counts in both.
             n.notifyError(sport);
             n.notifyNewArticles(tech, newArticles(tech, 2));
             n.notifyNewArticles(local, newArticles(local, 2));
             n.notifyError(local);
         },
         {{"2 feeds have new articles!", "4 new articles in 2 feeds."},
          {"2 feeds could not be updated because of errors.", "Errors occurred while accessing 2 feeds."}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NotifierFixture f(true, true);
        row.burst(*f.notifier);
        // Nothing is delivered while the window is still open.
        EXPECT_TRUE(f.notifications->delivered.empty());
        f.settle();
        EXPECT_EQ(f.notifications->delivered, row.expected);
        // Speech speaks the same summaries, one after the other.
        QStringList texts;
        for (const Notice& notice : row.expected)
            texts << notice.second;
        // The first summary is spoken when delivered; each further one waits for the one before it
        // to end, hence one finish() fewer than there are texts.
        for (qsizetype i = 1; i < texts.size(); ++i)
            f.engine->finish();
        EXPECT_EQ(f.spoken(), texts);
    }
}

TEST(FeedEventNotifier, EventsThatComeApartAreToldOneByOne) {
    CountingSessions sessions;
    const FeedItemPtr tech = makeFeedItem(sessions, "Tech News");
    const FeedItemPtr sport = makeFeedItem(sessions, "Sport");
    // Visual notices only.
    NotifierFixture f(true, false);
    f.notifier->notifyNewArticles(tech, newArticles(tech, 2));
    // Settling between the two closes the first window, so the second event opens a new batch.
    f.settle();
    f.notifier->notifyNewArticles(sport, newArticles(sport, 1));
    f.settle();
    EXPECT_EQ(f.notifications->delivered,
              (std::vector<std::pair<QString, QString>>{
                  {"Tech News has new articles!", "Tech News has 2 new articles."},
                  {"Sport has new articles!", "Sport has 1 new article."}}));
}

TEST(FeedEventNotifier, ASteadyStreamStillReportsWithinTheLongestWait) {
    CountingSessions sessions;
    const FeedItemPtr tech = makeFeedItem(sessions, "Tech News");
    NotifierFixture f(true, false);
    // The quiet window never ends while events keep coming; the longest wait ends the batch.
    f.notifier->setCoalescingWindow(std::chrono::hours(1), std::chrono::milliseconds(30));
    // Each poll adds another event and keeps the one-hour quiet window open; only the 30 ms
    // longest wait can close the batch.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        f.notifier->notifyNewArticles(tech, newArticles(tech, 1));
        return !f.notifications->delivered.empty();
    }));
    // Polling stops as soon as one notice is out, so no second batch gets delivered.
    ASSERT_EQ(f.notifications->delivered.size(), 1u);
    // Per-feed wording, since all the events came from one feed.
    EXPECT_EQ(f.notifications->delivered[0].first, "Tech News has new articles!");
}
