// newsdrop-ui prefs PANE: the preferences window on the given pane, with the
// user's preferences; what the panes would ask of the shell is printed instead.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <cstdio>

#include "app/notifier/feedeventnotifier.h"
#include "browser/preferences/preferencespane.h"
#include "browser/preferences/preferencestabviewcontroller.h"
#include "browser/preferences/preferenceswindowcontroller.h"
#include "buildconfig.h"
#include "model/feedsmanager.h"
#include "model/preferences.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"
#include "uicommand.h"

namespace {

// A name's position is what tabKind receives below, so reordering this list changes which pane
// each name opens. The registered synopsis string spells the same names separately.
const QStringList paneNames = {"general", "appearance", "menu", "browser", "collections", "notifications"};

void print(const QString& line) {
    std::printf("%s\n", qPrintable(line));
}

// Each control of the pane with what it shows, in the order they were made.
void printControls(const QWidget& pane) {
    // findChildren searches recursively, so controls inside group boxes are listed too. Labels and
    // any widget of another type print nothing.
    for (const QWidget* widget : pane.findChildren<QWidget*>()) {
        if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
            print(QStringLiteral("[%1]").arg(group->title()));
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            // Buttons with no text fall back to their accessible name, so icon-only buttons still
            // get a title.
            const QString title = button->text().isEmpty() ? button->accessibleName() : button->text();
            if (button->isCheckable())
                print(QStringLiteral("  (%1) %2")
                          .arg(button->isChecked() ? QStringLiteral("x") : QStringLiteral(" "), title));
            else
                print(QStringLiteral("  <%1>").arg(title));
        } else if (const auto* popUp = qobject_cast<const QComboBox*>(widget)) {
            print(QStringLiteral("  pop-up: %1 of %2 voices").arg(popUp->currentText()).arg(popUp->count()));
        } else if (const auto* field = qobject_cast<const QDoubleSpinBox*>(widget)) {
            print(QStringLiteral("  field: %1").arg(field->value()));
        }
    }
}

// Every shell request a pane could make is replaced by a callback that prints a "-> ..." line, so
// using the panes changes nothing outside the window. The event loop runs only briefly before the
// window is read.
int run(const QStringList& given) {
    QStringList arguments = given;
    const QString shot = takeOption(arguments, QStringLiteral("--shot"));
    // A wrong argument count and an unknown pane name both end up as -1, so one usage message
    // covers both.
    const qsizetype index = arguments.size() == 1 ? paneNames.indexOf(arguments.first()) : -1;
    if (index < 0) {
        std::fprintf(stderr, "usage: newsdrop-ui prefs %s [--shot OUT.png]\n",
                     qPrintable(paneNames.join(QLatin1Char('|'))));
        return 2;
    }
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // This runs before the notifier, environment and window are built, so anything they read from
    // the defaults sees the registered values.
    model::registerDefaultPreferences(defaults, PlatformPreferenceDefaults{});
    FeedsManager feedsManager;
    FeedEventNotifier notifier(defaults);
    PreferencesEnvironment environment{defaults, platform::NotificationCenter::defaultCenter(), feedsManager,
                                       QString::fromUtf8(buildconfig::appId) + QStringLiteral(".desktop")};
    environment.syncUserInterface = [] { print(QStringLiteral("-> sync path")); };
    environment.requestMenuUpdate = [] { print(QStringLiteral("-> menu update")); };
    environment.updateDockBadge = [] { print(QStringLiteral("-> launcher badge")); };
    // Always reports success to the pane without touching any login setting.
    environment.setLaunchOnLogin = [](bool isEnabled) {
        print(QStringLiteral("-> launch on login: %1").arg(isEnabled ? "on" : "off"));
        return true;
    };
    environment.removeAllItemFiles = [] { print(QStringLiteral("-> remove all item files")); };
    // Captures the notifier by reference. This holds because `window`, which owns the environment,
    // is declared after `notifier` and so is destroyed first.
    environment.availableVoiceNames = [&notifier] { return notifier.availableVoiceNames(); };

    PreferencesWindowController window(std::move(environment));
    PreferencesTabViewController& tabs = window.tabViewController();
    // The pane is chosen before the window is shown.
    tabs.setSelectedTabKind(PreferencesTabViewController::tabKind(int(index)));
    window.showWindow();
    // Let the window be laid out and drawn before it is read.
    QTimer::singleShot(200, qApp, &QCoreApplication::quit);
    QApplication::exec();
    print(QStringLiteral("window \"%1\" %2x%3")
              .arg(window.windowTitle())
              .arg(window.width())
              .arg(window.height()));
    // Only the selected pane's controls are printed.
    printControls(*tabs.pane(tabs.selectedIndex()));
    // The picture is taken after the loop has stopped; the widget is rendered directly into it.
    if (!shot.isEmpty() && !saveScreenshot(window, shot))
        return 1;
    return 0;
}

const bool registered = registerUiCommand({"prefs",
                                           "general|appearance|menu|browser|collections|notifications "
                                           "[--shot OUT.png]",
                                           &run});

} // namespace
