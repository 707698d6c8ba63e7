/*
 * Tests StartSequence, which orders the start, termination and logout steps, against FakeSteps,
 * which records each step by name. Each test builds a fresh sequence over a UserDefaults store in
 * a temporary folder and sets the first-run or visibility preferences it needs. It then calls the
 * launch, termination or logout entry points and compares the recorded names through take().
 * Running a held completion lets the sequence go on, so a test can check what happens before the
 * user answers, after the answer, and after termination has begun.
 */
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "app/startsequence.h"
#include "model/preferencekeys.h"
#include "platform/userdefaults.h"

namespace {

// Records each step by name. The splash and the default-reader question hold
// their completion until the test runs it, as a user who has not answered yet.
class FakeSteps : public StartSteps {
  public:
    QStringList steps;
    std::function<void()> splashCompletion;
    std::function<void()> readerCompletion;

    void registerDefaultPreferences() override { steps << "registerDefaultPreferences"; }
    void setActivationPolicy(bool isAccessory) override {
        // The boolean is recorded as one of two names, so the tests can tell which activation
        // policy the sequence chose.
        steps << (isAccessory ? "activation:accessory" : "activation:regular");
    }
    void showSplashWithCompletion(std::function<void()> completion) override {
        steps << "showSplash";
        // The completion is only stored; nothing after the splash happens until the test calls it.
        splashCompletion = std::move(completion);
    }
    void addDefaultFeedIfNeeded() override { steps << "addDefaultFeedIfNeeded"; }
    void askToBecomeDefaultFeedReader(std::function<void()> completion) override {
        steps << "askToBecomeDefaultFeedReader";
        readerCompletion = std::move(completion);
    }
    void createLibraryFolders() override { steps << "createLibraryFolders"; }
    void loadLibrary() override { steps << "loadLibrary"; }
    void scheduleUpdates() override { steps << "scheduleUpdates"; }
    void loadSavedArticles() override { steps << "loadSavedArticles"; }
    void registerSystemObservers() override { steps << "registerSystemObservers"; }
    void requestMenuUpdate() override { steps << "requestMenuUpdate"; }
    void showFeedsBrowserAtStart() override { steps << "showFeedsBrowserAtStart"; }
    void terminateLauncherIfRunning() override { steps << "terminateLauncherIfRunning"; }
    void unregisterSystemObservers() override { steps << "unregisterSystemObservers"; }
    bool saveLibrary() override {
        steps << "saveLibrary";
        // Records the step before returning the configured result, so a failed save still shows in
        // the step list.
        return libraryOk;
    }
    bool saveSavedArticles() override {
        steps << "saveSavedArticles";
        return articlesOk;
    }
    bool libraryOk = true;
    bool articlesOk = true;

    // std::exchange returns the steps so far and leaves the list empty, so each take sees only the
    // steps since the previous one.
    QStringList take() { return std::exchange(steps, {}); }
};

struct Defaults {
    // The folder member is declared before the store, so the temporary directory already exists
    // when the store is given a file path inside it.
    Defaults() : store(folder.filePath("test.conf")) {}
    QTemporaryDir folder;
    platform::UserDefaults store;
};

// The steps every full start runs in this order; on a first run, addDefaultFeedIfNeeded is
// inserted into them.
const QStringList startSteps{"createLibraryFolders",    "loadLibrary",
                             "scheduleUpdates",         "loadSavedArticles",
                             "registerSystemObservers", "requestMenuUpdate"};

} // namespace

TEST(StartSequence, LaterRunStartsEverythingBeforeLaunchingFinishes) {
    Defaults defaults;
    FakeSteps steps;
    StartSequence sequence(steps, defaults.store);

    // With no first-run flag set, the whole start happens here. hideInDock is unset, giving the
    // regular policy, and hideFBOnStartup is unset, so the feeds browser is shown last.
    sequence.applicationWillFinishLaunching();
    // Timers run before the saved articles load, so every subscription is being fetched.
    EXPECT_EQ(steps.take(), QStringList({"registerDefaultPreferences", "activation:regular"}) + startSteps +
                                QStringList({"showFeedsBrowserAtStart"}));
    // An empty std::function converts to false, which shows that no splash was asked for.
    EXPECT_FALSE(steps.splashCompletion);

    // Finishing the launch adds only terminateLauncherIfRunning. Termination returns true because
    // both saves report success.
    sequence.applicationDidFinishLaunching();
    EXPECT_TRUE(sequence.applicationWillTerminate());
    EXPECT_EQ(steps.take(), QStringList({"terminateLauncherIfRunning", "unregisterSystemObservers",
                                         "saveLibrary", "saveSavedArticles"}));
}

// A save that fails makes the termination fail (the program's exit status says so),
// and the other file is still saved.
TEST(StartSequence, TerminationFailsWhenEitherSaveFails) {
    Defaults defaults;
    // Each row makes exactly one of the two saves fail; in both rows the other save is still
    // recorded after the failed one.
    for (const auto& [libraryOk, articlesOk] : {std::pair{false, true}, std::pair{true, false}}) {
        FakeSteps steps;
        steps.libraryOk = libraryOk;
        steps.articlesOk = articlesOk;
        StartSequence sequence(steps, defaults.store);
        EXPECT_FALSE(sequence.applicationWillTerminate());
        EXPECT_EQ(steps.take(),
                  QStringList({"unregisterSystemObservers", "saveLibrary", "saveSavedArticles"}));
    }
}

TEST(StartSequence, FirstRunWaitsForTheSplashAndTheDefaultReaderQuestion) {
    Defaults defaults;
    // The first-run flag waits for the splash. hideInDock selects the accessory policy, and
    // hideFBOnStartup leaves out showFeedsBrowserAtStart at the end.
    defaults.store.setValue(preferencekeys::isFrstLaunch, true);
    defaults.store.setValue(preferencekeys::hideInDock, true);
    defaults.store.setValue(preferencekeys::hideFBOnStartup, true);
    FakeSteps steps;
    StartSequence sequence(steps, defaults.store);

    sequence.applicationWillFinishLaunching();
    sequence.applicationDidFinishLaunching();
    // Until the splash is dismissed nothing is loaded and the flag stays.
    EXPECT_EQ(steps.take(), QStringList({"registerDefaultPreferences", "activation:accessory", "showSplash",
                                         "terminateLauncherIfRunning"}));
    EXPECT_TRUE(defaults.store.boolForKey(preferencekeys::isFrstLaunch));

    ASSERT_TRUE(steps.splashCompletion);
    // Dismissing the splash clears the first-run flag in the store and asks only the
    // default-reader question; no start steps run yet.
    steps.splashCompletion();
    EXPECT_FALSE(defaults.store.boolForKey(preferencekeys::isFrstLaunch));
    EXPECT_EQ(steps.take(), QStringList({"askToBecomeDefaultFeedReader"}));

    // The start follows the answer; the default feed joins the loaded library, before
    // the fetches start. "hideFBOnStartup" keeps the feeds browser closed.
    ASSERT_TRUE(steps.readerCompletion);
    steps.readerCompletion();
    QStringList firstStart = startSteps;
    // loadLibrary is at index 1, so the default feed step goes in at index 2:
    // createLibraryFolders, loadLibrary, addDefaultFeedIfNeeded, scheduleUpdates, and the rest.
    firstStart.insert(firstStart.indexOf("loadLibrary") + 1, "addDefaultFeedIfNeeded");
    EXPECT_EQ(steps.take(), firstStart);
}

TEST(StartSequence, LogoutSavesBothFilesAndStopsNothing) {
    Defaults defaults;
    FakeSteps steps;
    StartSequence sequence(steps, defaults.store);
    // A logout saves both files and returns true because both saves succeed; observers stay
    // registered and the launcher is not touched.
    EXPECT_TRUE(sequence.saveForLogout());
    EXPECT_EQ(steps.take(), QStringList({"saveLibrary", "saveSavedArticles"}));
}

TEST(StartSequence, NothingStartsOnceTheProgramIsTerminating) {
    Defaults defaults;
    defaults.store.setValue(preferencekeys::isFrstLaunch, true);
    FakeSteps steps;
    StartSequence sequence(steps, defaults.store);
    sequence.applicationWillFinishLaunching();
    // The launch is never finished here, so the splash completion is run directly; take then drops
    // everything up to the question.
    steps.splashCompletion();
    steps.take();

    // A quit while the default-reader question is open closes it, which answers it.
    sequence.applicationWillTerminate();
    EXPECT_EQ(steps.take(), QStringList({"unregisterSystemObservers", "saveLibrary", "saveSavedArticles"}));
    // The answer now arrives after termination, and running its completion adds no step at all.
    steps.readerCompletion();
    EXPECT_TRUE(steps.take().isEmpty());
}
