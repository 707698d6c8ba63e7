#include "browser/preferences/preferencestabviewcontroller.h"

#include <QAction>
#include <QActionGroup>
#include <QLayout>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "browser/preferences/preferencespane.h"
#include "model/preferencekeys.h"
#include "platform/userdefaults.h"

std::optional<PreferencesTabViewController::TabKind> PreferencesTabViewController::tabKind(int rawValue) {
    if (rawValue < int(TabKind::general) || rawValue > int(TabKind::notifications))
        return std::nullopt;
    return static_cast<TabKind>(rawValue);
}

PreferencesTabViewController::PreferencesTabViewController(platform::UserDefaults& defaults,
                                                           std::vector<PreferencesPane*> panes,
                                                           QWidget* parent)
    : QWidget(parent), m_defaults(defaults), m_panes(std::move(panes)), m_toolBar(new QToolBar(this)),
      m_tabActions(new QActionGroup(this)), m_stack(new QStackedWidget(this)) {
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setMovable(false);
    m_tabActions->setExclusive(true);
    for (size_t index = 0; index < m_panes.size(); ++index) {
        PreferencesPane* pane = m_panes[index];
        QAction* action = m_toolBar->addAction(pane->icon(), pane->label());
        action->setCheckable(true);
        action->setObjectName(pane->identifier());
        m_tabActions->addAction(action);
        connect(action, &QAction::triggered, this, [this, index] { selectTab(int(index)); });
        // Tool-bar buttons take no focus by default: the panes would be out of reach of Tab.
        if (QWidget* button = m_toolBar->widgetForAction(action)) {
            button->setFocusPolicy(Qt::TabFocus);
            button->setToolTip(pane->label());
            button->setAccessibleName(pane->label());
        }
        // A hidden pane must not hold the window at its size: only the shown one counts.
        pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        m_stack->addWidget(pane);
    }
    // Ctrl+Tab and Ctrl+Shift+Tab step through the panes, round the ends.
    for (const auto& [keys, step] :
         {std::pair{QKeySequence::NextChild, 1}, std::pair{QKeySequence::PreviousChild, -1}}) {
        auto* stepAction = new QAction(this);
        stepAction->setShortcuts(keys);
        stepAction->setShortcutContext(Qt::WindowShortcut);
        connect(stepAction, &QAction::triggered, this, [this, step = step] {
            if (count() > 0)
                selectTab(((std::max(m_selectedIndex, 0) + step) % count() + count()) % count());
        });
        addAction(stepAction);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_stack, 1);
}

QAction* PreferencesTabViewController::tabAction(int index) const {
    return m_tabActions->actions().value(index);
}

std::optional<QSize> PreferencesTabViewController::tabViewSize(int index) const {
    const auto found = m_tabViewSizes.constFind(index);
    if (found == m_tabViewSizes.constEnd())
        return std::nullopt;
    return *found;
}

void PreferencesTabViewController::viewWillAppear() {
    int index = 0;
    if (m_selectedTabKind) {
        index = int(*m_selectedTabKind);
    } else {
        // Registered as the number 0, which reads as the text "0" and names no pane.
        const QString remembered = m_defaults.stringForKey(preferencekeys::lastSelectedPrefsPanel);
        for (size_t at = 0; at < m_panes.size(); ++at) {
            if (!remembered.isEmpty() && m_panes[at]->identifier() == remembered)
                index = int(at);
        }
    }
    if (index == m_selectedIndex) {
        m_panes[size_t(index)]->viewWillAppear();
        if (const auto size = tabViewSize(index))
            resizeWindow(*size);
        return;
    }
    selectTab(index);
}

void PreferencesTabViewController::selectTab(int index) {
    if (index < 0 || index >= count())
        return;
    if (QAction* action = tabAction(index); action && !action->isChecked()) {
        const QSignalBlocker blocker(action);
        action->setChecked(true);
    }
    if (index == m_selectedIndex)
        return;
    tabWillSelect(index);
    PreferencesPane* pane = m_panes[size_t(index)];
    if (m_selectedIndex >= 0)
        m_panes[size_t(m_selectedIndex)]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    pane->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    pane->viewWillAppear();
    m_stack->setCurrentIndex(index);
    m_selectedIndex = index;
    m_shownPanes.insert(index);
    tabDidSelect(index);
}

void PreferencesTabViewController::tabWillSelect(int index) {
    PreferencesPane* pane = m_panes[size_t(index)];
    // A pane shown before keeps the size it had then; one never shown has the size
    // its contents ask for.
    m_tabViewSizes.insert(index, m_shownPanes.contains(index)
                                     ? pane->size()
                                     : pane->sizeHint().expandedTo(pane->minimumSizeHint()));
}

void PreferencesTabViewController::tabDidSelect(int index) {
    PreferencesPane* pane = m_panes[size_t(index)];
    if (!pane->identifier().isEmpty()) {
        m_defaults.setValue(preferencekeys::lastSelectedPrefsPanel, pane->identifier());
        (void)m_defaults.sync(); // a failure is printed and retried with the next change
    }
    window()->setWindowTitle(pane->label());
    if (const auto size = tabViewSize(index))
        resizeWindow(*size);
}

void PreferencesTabViewController::resizeWindow(QSize size) {
    QWidget* top = window();
    // What the window adds around the pane area: the tab bar, its buttons, margins.
    QLayout* outer = top->layout() ? top->layout() : layout();
    const QMargins margins = outer->contentsMargins();
    const int chromeHeight = std::max(0, outer->sizeHint().height() - m_stack->sizeHint().height());
    // Qt's origin is the top left, so a resize keeps the top edge where it is.
    // Every tab stays in sight, whatever the pane's own width.
    const int width =
        std::max(size.width() + margins.left() + margins.right(), m_toolBar->sizeHint().width());
    top->resize(width, size.height() + chromeHeight);
}
