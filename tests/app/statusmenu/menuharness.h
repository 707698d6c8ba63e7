/*
 * A test fixture that builds a status menu manager over fake defaults, fake sessions, a recording
 * responder and a recording status item. make() assembles the manager's environment so that its
 * collection callbacks read the harness's own vectors, and its save and terminate callbacks bump
 * counters. Tests fill today, unread and saved, then call rebuild(). rebuild() creates the manager
 * on first use, waits out any pending update and returns the menu's dump.
 */
#pragma once

#include <memory>

#include "app/statusmenu/menuextramanager.h"
#include "menutestsupport.h"
#include "model/feedsmanager.h"
#include "statusmenu/recordingstatusitem.h"
#include "support/eventloop.h"

// A status menu over a test library, with collections, saving and quitting recorded.
class CountingMenuExtraManager : public MenuExtraManager {
  public:
    using MenuExtraManager::MenuExtraManager;
    // Counts each build before delegating, so tests can check how often the menu was rebuilt.
    void buildMenu() override {
        ++builds;
        MenuExtraManager::buildMenu();
    }
    void updateDockBadge() override {
        ++badgeUpdates;
        MenuExtraManager::updateDockBadge();
    }
    int builds = 0;
    int badgeUpdates = 0;
};

struct MenuHarness {
    TestDefaults defaults;
    CountingSessions sessions;
    FeedsManager feedsManager;
    RecordingResponder responder;
    RecordingStatusItem* statusItem = nullptr;
    std::vector<FeedItemArticlePtr> today, unread, saved;
    std::vector<FeedItemArticlePtr> todayAfterReload;
    int saves = 0;
    int terminations = 0;
    // Taken from a throwaway environment to get the default; safe here because feedsManager and
    // defaults are declared, and so constructed, earlier.
    size_t feedItemsPerTurn =
        MenuExtraManager::Environment{feedsManager, *defaults, nullptr}.feedItemsPerTurn;
    std::unique_ptr<CountingMenuExtraManager> manager;

    void make(platform::LauncherBadge* badge = nullptr,
              std::function<ArticlePreviewViewController*()> preview = {}) {
        auto item = std::make_unique<RecordingStatusItem>();
        // Pointer kept before the unique_ptr moves into the environment, so tests can inspect the
        // item later.
        statusItem = item.get();
        MenuExtraManager::Environment environment{feedsManager, *defaults, std::move(item)};
        environment.launcherBadge = badge;
        environment.responder = &responder;
        environment.articlePreview = std::move(preview);
        // The second callback reloads today by swapping in todayAfterReload; unread and saved
        // reload as no-ops.
        environment.todayCollection = [this] {
            return MenuCollection{[this] { return today; }, [this] { today = todayAfterReload; }};
        };
        environment.unreadCollection = [this] { return MenuCollection{[this] { return unread; }, [] {}}; };
        environment.savedCollection = [this] { return MenuCollection{[this] { return saved; }, [] {}}; };
        environment.saveLibrary = [this] { ++saves; };
        environment.terminate = [this] { ++terminations; };
        // Copies the member back so a test can change feedItemsPerTurn before calling make().
        environment.feedItemsPerTurn = feedItemsPerTurn;
        manager = std::make_unique<CountingMenuExtraManager>(std::move(environment));
    }

    QString rebuild() {
        if (!manager)
            make();
        manager->requestMenuUpdate();
        // A rebuild after a long one waits a little; let it run.
        testsupport::waitUntil([this] { return !manager->isMenuUpdatePending(); });
        testsupport::drainEvents();
        return dumpMenu(*manager->menu());
    }

    // Returns the first matching top-level action, or nullptr; manager must exist, so call make()
    // or rebuild() first.
    QAction* topLevelItem(const QString& text) const {
        for (QAction* item : manager->menu()->actions()) {
            if (item->text() == text)
                return item;
        }
        return nullptr;
    }
};
