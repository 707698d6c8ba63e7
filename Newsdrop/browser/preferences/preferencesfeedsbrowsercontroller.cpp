#include "browser/preferences/preferencesfeedsbrowsercontroller.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <utility>

#include "browser/preferences/preferencebinder.h"
#include "model/preferencekeys.h"

PreferencesFeedsBrowserController::PreferencesFeedsBrowserController(
    const PreferencesEnvironment& environment, QWidget* parent)
    : PreferencesPane(QStringLiteral("Feeds Browser"), QStringLiteral("feedsBrowser"),
                      QIcon::fromTheme(QStringLiteral("view-list-details")), parent),
      m_environment(environment), m_binder(new PreferenceBinder(environment.defaults, this)) {
    namespace keys = preferencekeys;
    QBoxLayout* window = addGroup(QStringLiteral("Window"));
    auto* inMenu = new QCheckBox(QStringLiteral("Show the Feeds Browser item in the menu"), this);
    m_binder->bind(inMenu, keys::showFeedsBrowser, [this] { toggleShowFeedsBrowserInMenu(); });
    window->addWidget(inMenu);
    auto* hidden = new QCheckBox(QStringLiteral("Do not show the feeds browser at start"), this);
    m_binder->bind(hidden, keys::hideFBOnStartup);
    window->addWidget(hidden);

    // Read when something is opened, so nothing else needs telling.
    QBoxLayout* opening = addGroup(QStringLiteral("Open in the feeds browser (Shift does the other)"));
    const std::pair<const QString*, QString> boxes[] = {
        {&keys::allowFBOpenFeed, QStringLiteral("Feeds chosen in the menu")},
        {&keys::allowFBOpenArticles, QStringLiteral("Articles chosen in the menu")},
    };
    for (const auto& [key, title] : boxes) {
        auto* box = new QCheckBox(title, this);
        m_binder->bind(box, *key);
        opening->addWidget(box);
    }
    QBoxLayout* many = addGroup(QStringLiteral("Open All Unread"));
    auto* warn = new QCheckBox(QStringLiteral("Ask before opening many articles at once"), this);
    m_binder->bind(warn, keys::warnWhenOpeningArticles);
    many->addWidget(warn);
    finishLayout();
}

void PreferencesFeedsBrowserController::toggleShowFeedsBrowserInMenu() {
    if (m_environment.requestMenuUpdate)
        m_environment.requestMenuUpdate();
}
