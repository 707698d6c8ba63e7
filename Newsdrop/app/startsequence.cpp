/*
 * Drives start and termination through StartSteps in a fixed order, with the defaults deciding the
 * first-run path and whether the feeds browser opens. A first launch puts start(true) behind the
 * splash and the default-reader question; otherwise start(false) runs at once. m_hasTerminated is
 * set on termination and stops a first-run completion that is still pending from starting
 * anything.
 */
#include "app/startsequence.h"

#include "model/preferencekeys.h"
#include "platform/userdefaults.h"

StartSequence::StartSequence(StartSteps& steps, platform::UserDefaults& defaults)
    : m_steps(steps), m_defaults(defaults) {}

void StartSequence::applicationWillFinishLaunching() {
    m_steps.registerDefaultPreferences();
    // A true hideInDock asks for the accessory activation policy.
    m_steps.setActivationPolicy(m_defaults.boolForKey(preferencekeys::hideInDock));
    if (m_defaults.boolForKey(preferencekeys::isFrstLaunch)) {
        m_steps.showSplashWithCompletion([this] { firstLaunchCompletion(); });
        return;
    }
    startApplication();
}

void StartSequence::firstLaunchCompletion() {
    // Cleared once the splash is dismissed, before the default-reader question is asked.
    m_defaults.setValue(preferencekeys::isFrstLaunch, false);
    m_steps.askToBecomeDefaultFeedReader([this] { start(true); });
}

void StartSequence::applicationDidFinishLaunching() {
    m_steps.terminateLauncherIfRunning();
}

void StartSequence::startApplication() {
    start(false);
}

void StartSequence::start(bool isFirstRun) {
    // A question answered (or closed by the quit itself) after termination starts nothing.
    if (m_hasTerminated)
        return;
    m_steps.createLibraryFolders();
    m_steps.loadLibrary();
    // After the load: a library kept from an earlier install may hold the address already.
    if (isFirstRun)
        m_steps.addDefaultFeedIfNeeded();
    m_steps.scheduleUpdates();
    m_steps.loadSavedArticles();
    m_steps.registerSystemObservers();
    m_steps.requestMenuUpdate();
    if (!m_defaults.boolForKey(preferencekeys::hideFBOnStartup))
        m_steps.showFeedsBrowserAtStart();
}

bool StartSequence::applicationWillTerminate() {
    m_hasTerminated = true;
    m_steps.unregisterSystemObservers();
    return saveForLogout();
}

bool StartSequence::saveForLogout() {
    // Both saves are stored before they are combined, so the saved articles are written even when
    // the library fails; `saveLibrary() && saveSavedArticles()` would skip the second.
    const bool library = m_steps.saveLibrary();
    const bool articles = m_steps.saveSavedArticles();
    return library && articles;
}
