/*
 * Builds a real AppDelegate around fakes so the system event tests can drive it. FakeSystemEvents
 * only records start and stop, and tests emit its signals themselves. NoExternalOpener drops every
 * URL. SelectionRecordingWindows keeps the feeds it is asked to select, and
 * SystemEventsAppDelegate uses a recording status item. SystemEventsFixture creates its fakes and
 * hands the events source and windows to the delegate through Options, keeping raw pointers to
 * them.
 */
#pragma once

#include <QTemporaryDir>

#include "app/actions/storyboardwindows.h"
#include "app/appdelegate.h"
#include "app/notifier/feedeventnotifier.h"
#include "app/system/systemeventhandler.h"
#include "app/system/systemevents.h"
#include "menutestsupport.h"
#include "model/preferencekeys.h"
#include "model/savedarticlesmanager.h"
#include "notifier/notifierfakes.h"
#include "statusmenu/recordingstatusitem.h"

// Tests emit its inherited signals directly; start() and stop() only flip isStarted, which the
// tests check.
class FakeSystemEvents : public SystemEvents {
  public:
    void start() override { isStarted = true; }
    void stop() override { isStarted = false; }
    bool isStarted = false;
};

class NoExternalOpener : public ExternalOpener {
  public:
    void open(const QUrl&) override {}
};

// The program's own windows, except that the feeds browser is not made to select
// something: what it was asked to select is kept.
class SelectionRecordingWindows : public StoryboardWindows {
  public:
    using StoryboardWindows::StoryboardWindows;
    // A null selection still opens the real browser; only a request to select a feed is recorded
    // instead.
    void showFeedsBrowser(const FeedPtr& selection) override {
        if (selection)
            shownInBrowser.push_back(selection);
        else
            StoryboardWindows::showFeedsBrowser(selection);
    }
    std::vector<FeedPtr> shownInBrowser;
};

// The real system-event and hand-over steps, over fake events, sessions that never
// fetch, a library folder of its own and a tray entry without a tray host.
class SystemEventsAppDelegate : public AppDelegate {
  public:
    using AppDelegate::AppDelegate;

  protected:
    std::unique_ptr<StatusItem> makeStatusItem() override { return std::make_unique<RecordingStatusItem>(); }
};

struct SystemEventsFixture {
    TestDefaults defaults;
    CountingSessions sessions;
    QTemporaryDir library;
    NoExternalOpener opener;
    // Declared after library so that library.path() is already valid. The windows below refer to
    // it, and app, declared last, is destroyed before it.
    SavedArticlesManager savedArticles{library.path(), sessions.factory()};
    // Both point into objects owned by app and are valid only while app lives.
    FakeSystemEvents* events = nullptr;
    SelectionRecordingWindows* windows = nullptr;
    std::unique_ptr<SystemEventsAppDelegate> app;

    SystemEventsFixture() {
        // Seeded true so that a suspension writing false can be seen.
        defaults->setValue(preferencekeys::savedFeedsUpdateState, true);
        AppDelegate::Options options{&*defaults, sessions.factory(), "http://127.0.0.1/default.xml",
                                     library.path()};
        // The raw pointer is taken before the unique_ptr is moved into the options.
        auto fake = std::make_unique<FakeSystemEvents>();
        events = fake.get();
        options.systemEvents = std::move(fake);
        auto recording = std::make_unique<SelectionRecordingWindows>(savedArticles, opener);
        windows = recording.get();
        options.windows = std::move(recording);
        options.feedEventNotifier =
            std::make_unique<FeedEventNotifier>(*defaults, std::make_unique<RecordingNotifications>(),
                                                [] { return std::make_unique<FakeSpeechEngine>(); });
        app = std::make_unique<SystemEventsAppDelegate>(std::move(options));
    }
};
