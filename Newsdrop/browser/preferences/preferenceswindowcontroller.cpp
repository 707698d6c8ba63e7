/*
 * Builds the one preferences window: six panes handed in TabKind order to the tab view controller,
 * above a row with a Close button. The Close button, the platform's close shortcut and Escape all
 * trigger one action, which runs the environment's sync path before closing. Only a show event
 * sent by the program itself lets the tab view choose and size the pane to display.
 */
#include "browser/preferences/preferenceswindowcontroller.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "browser/preferences/preferencesappearancecontroller.h"
#include "browser/preferences/preferencescollectionsviewcontroller.h"
#include "browser/preferences/preferencesfeedsbrowsercontroller.h"
#include "browser/preferences/preferencesgeneralcontroller.h"
#include "browser/preferences/preferencesmenucontroller.h"
#include "browser/preferences/preferencesnotificationscontroller.h"
#include "browser/preferences/preferencestabviewcontroller.h"

// m_environment is declared before the panes and initialised first, so the panes receive the
// moved-into member rather than the moved-from parameter. The panes are made without a parent; the
// tab view controller takes them as children.
PreferencesWindowController::PreferencesWindowController(PreferencesEnvironment environment, QWidget* parent)
    : QWidget(parent, Qt::Window), m_environment(std::move(environment)),
      m_general(new PreferencesGeneralController(m_environment)),
      m_appearance(new PreferencesAppearanceController(m_environment)),
      m_menu(new PreferencesMenuController(m_environment)),
      m_feedsBrowser(new PreferencesFeedsBrowserController(m_environment)),
      m_collections(new PreferencesCollectionsViewController(m_environment)),
      m_notifications(new PreferencesNotificationsController(m_environment)),
      m_tabViewController(new PreferencesTabViewController(
          m_environment.defaults,
          {m_general, m_appearance, m_menu, m_feedsBrowser, m_collections, m_notifications}, this)),
      m_closeAction(new QAction(QStringLiteral("Close"), this)) {
    setObjectName(QStringLiteral("PreferencesWindowController"));
    // The standard close key sequence and Escape both trigger the same action.
    m_closeAction->setShortcuts({QKeySequence(QKeySequence::Close), QKeySequence(Qt::Key_Escape)});
    connect(m_closeAction, &QAction::triggered, this, &PreferencesWindowController::closeWithSync);
    addAction(m_closeAction);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    // The button triggers the action rather than closing directly, so every route runs
    // closeWithSync.
    connect(close, &QPushButton::clicked, m_closeAction, &QAction::trigger);
    auto* buttonRow = new QVBoxLayout;
    // The buttons get margins of their own because the outer layout has none.
    buttonRow->setContentsMargins(12, 6, 12, 12);
    buttonRow->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives the pane area all spare height; the button row keeps its natural height.
    layout->addWidget(m_tabViewController, 1);
    layout->addLayout(buttonRow);
}

void PreferencesWindowController::showWindow() {
    show();
    raise();
    activateWindow();
}

void PreferencesWindowController::closeWithSync() {
    // Called unconditionally; the pane constructor asserts the hook is set.
    m_environment.syncUserInterface();
    close();
}

void PreferencesWindowController::showEvent(QShowEvent* event) {
    // Un-minimising sends the window a show event of the desktop's own; the pane
    // is chosen only when the program shows the window.
    if (!event->spontaneous())
        m_tabViewController->viewWillAppear();
    // The base handler runs after the pane is chosen, so the pane is ready before the show
    // completes.
    QWidget::showEvent(event);
}
