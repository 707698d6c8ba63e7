/*
 * Builds a grid of check boxes with one row per collection and one column each for the status menu
 * and the feeds browser. Each box is bound to its own preference key. Any change stores the key
 * through the binder and then calls toggleCollections, which syncs the interface and posts the
 * collections notification.
 */
#include "browser/preferences/preferencescollectionsviewcontroller.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

#include "browser/preferences/preferencebinder.h"
#include "model/preferencekeys.h"
#include "platform/notificationcenter.h"
#include "model/notificationnames.h"

PreferencesCollectionsViewController::PreferencesCollectionsViewController(
    const PreferencesEnvironment& environment, QWidget* parent)
    : PreferencesPane(environment, QStringLiteral("Collections"), QStringLiteral("collections"),
                      QIcon::fromTheme(QStringLiteral("folder")), parent) {
    namespace keys = preferencekeys;
    QBoxLayout* shown = addGroup(QStringLiteral("Show the collections"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("In the menu"), this), 0, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("In the feeds browser"), this), 0, 2, Qt::AlignHCenter);
    // Each row holds pointers to the key strings, so the loop below binds the menu key in column 1
    // and the browser key in column 2.
    const struct {
        QString title;
        const QString* inMenu;
        const QString* inFeedsBrowser;
    } rows[] = {
        {QStringLiteral("Today"), &keys::showTodayCollectionInMenu, &keys::showTodayCollectionInFeedsBrowser},
        {QStringLiteral("Unread Articles"), &keys::showUnreadCollectionInMenu,
         &keys::showUnreadCollectionInFeedsBrowser},
        {QStringLiteral("Saved Articles"), &keys::showSavedArticlesCollectionInMenu,
         &keys::showSavedArticlesCollectionInFeedsBrowser},
    };
    int line = 1;
    for (const auto& row : rows) {
        grid->addWidget(new QLabel(row.title, this), line, 0);
        int column = 1;
        for (const QString* key : {row.inMenu, row.inFeedsBrowser}) {
            auto* box = new QCheckBox(this);
            // The boxes carry no text, so the row title serves as their accessible name.
            box->setAccessibleName(row.title);
            binder().bind(box, *key, [this] { toggleCollections(); });
            grid->addWidget(box, line, column++, Qt::AlignHCenter);
        }
        ++line;
    }
    grid->setColumnStretch(3, 1);
    shown->addLayout(grid);
    finishLayout();
}

void PreferencesCollectionsViewController::toggleCollections() {
    // Called without a check, as the environment requires the sync path to be set. It runs before
    // the notification is posted.
    environment().syncUserInterface();
    environment().notificationCenter.post(notificationnames::preferencesDidUpdateCollections);
}
