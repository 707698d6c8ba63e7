#pragma once

#include <QHash>
#include <QSet>
#include <QSize>
#include <QWidget>
#include <optional>
#include <vector>

class PreferencesPane;
class QAction;
class QActionGroup;
class QStackedWidget;
class QToolBar;

namespace platform {
class UserDefaults;
}

// The panes of the preferences window under a bar of exclusive tab buttons. It
// remembers the last chosen pane across launches, titles the window with the
// chosen pane's label and gives the window, keeping its top edge, the size each
// pane had when it was about to be shown.
class PreferencesTabViewController : public QWidget {
    Q_OBJECT
  public:
    // The raw value is the pane's position among the tabs.
    enum class TabKind : int {
        general = 0,
        appearance = 1,
        menu = 2,
        feedsBrowser = 3,
        collections = 4,
        notifications = 5
    };
    // None for every value outside 0...5.
    [[nodiscard]] static std::optional<TabKind> tabKind(int rawValue);

    // The panes in TabKind order; they become the controller's children.
    PreferencesTabViewController(platform::UserDefaults& defaults, std::vector<PreferencesPane*> panes,
                                 QWidget* parent = nullptr);

    // The pane to show when the window is next shown; none: the remembered one.
    void setSelectedTabKind(std::optional<TabKind> kind) { m_selectedTabKind = kind; }
    [[nodiscard]] std::optional<TabKind> selectedTabKind() const { return m_selectedTabKind; }

    // Chooses the pane to show; run each time the window is about to be shown.
    void viewWillAppear();
    // Selects the tab at `index`, as a click on its button does.
    void selectTab(int index);

    [[nodiscard]] int selectedIndex() const { return m_selectedIndex; }
    [[nodiscard]] PreferencesPane* pane(int index) const { return m_panes.at(size_t(index)); }
    [[nodiscard]] int count() const { return int(m_panes.size()); }
    [[nodiscard]] QAction* tabAction(int index) const;
    [[nodiscard]] std::optional<QSize> tabViewSize(int index) const;

  private:
    void tabWillSelect(int index);
    void tabDidSelect(int index);
    // Gives the window the size that shows the pane area at `size`, keeping its top edge.
    void resizeWindow(QSize size);

    platform::UserDefaults& m_defaults;
    std::vector<PreferencesPane*> m_panes;
    QToolBar* m_toolBar;
    QActionGroup* m_tabActions;
    QStackedWidget* m_stack;
    int m_selectedIndex = -1;
    std::optional<TabKind> m_selectedTabKind;
    QHash<int, QSize> m_tabViewSizes;
    QSet<int> m_shownPanes;
};
