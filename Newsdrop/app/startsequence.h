#pragma once

#include <functional>

namespace platform {
class UserDefaults;
}

// The steps the program's start and termination are made of, each the call of
// another part. The order lives in StartSequence; tests hand in a fake.
class StartSteps {
  public:
    virtual ~StartSteps() = default;

    virtual void registerDefaultPreferences() = 0;
    virtual void setActivationPolicy(bool isAccessory) = 0;
    // Runs `completion` exactly once: when the splash is dismissed, or at once
    // when no splash can be shown.
    virtual void showSplashWithCompletion(std::function<void()> completion) = 0;
    virtual void addDefaultFeedIfNeeded() = 0;
    // Ends on every path by running `completion` exactly once.
    virtual void askToBecomeDefaultFeedReader(std::function<void()> completion) = 0;
    virtual void createLibraryFolders() = 0;
    virtual void loadLibrary() = 0;
    // Allows updates and gives every subscription its timer, fetching it at once.
    virtual void scheduleUpdates() = 0;
    virtual void loadSavedArticles() = 0;
    virtual void registerSystemObservers() = 0;
    virtual void requestMenuUpdate() = 0;
    virtual void showFeedsBrowserAtStart() = 0;
    virtual void terminateLauncherIfRunning() = 0;
    virtual void unregisterSystemObservers() = 0;
    // False when something could not be written (the failure is printed).
    virtual bool saveLibrary() = 0;
    virtual bool saveSavedArticles() = 0;
};

// The order in which the program comes up and goes down. Main thread only.
class StartSequence {
  public:
    StartSequence(StartSteps& steps, platform::UserDefaults& defaults);

    // Defaults, launcher icon, then either the whole start or, on a first run, the
    // splash, after which the default-reader question and the start follow; the
    // default feed joins the library once it is loaded.
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    // Library, timers, saved articles, observers, menu, feeds browser.
    void startApplication();
    // False when the library or the saved articles could not be saved.
    bool applicationWillTerminate();
    // Before a logout: the files quitting writes, with nothing stopped.
    bool saveForLogout();

  private:
    void firstLaunchCompletion();
    void start(bool isFirstRun);

    StartSteps& m_steps;
    platform::UserDefaults& m_defaults;
    bool m_hasTerminated = false;
};
