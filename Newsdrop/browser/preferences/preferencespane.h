#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>

#include "browser/preferences/preferencesenvironment.h"

class PreferenceBinder;
class QBoxLayout;
class QCheckBox;

// One pane of the preferences window: its tab's label, the identifier the window
// remembers it by, a hook run each time the pane is about to be shown, and the
// binder that ties its controls to their keys.
class PreferencesPane : public QWidget {
    Q_OBJECT
  public:
    PreferencesPane(const PreferencesEnvironment& environment, QString label, QString identifier, QIcon icon,
                    QWidget* parent = nullptr);

    [[nodiscard]] const QString& label() const { return m_label; }
    [[nodiscard]] const QString& identifier() const { return m_identifier; }
    [[nodiscard]] const QIcon& icon() const { return m_icon; }
    [[nodiscard]] PreferenceBinder& binder() const { return *m_binder; }

    virtual void viewWillAppear() {}

  protected:
    struct BoundCheckBox {
        const QString& key;
        QString title;
    };

    [[nodiscard]] const PreferencesEnvironment& environment() const { return m_environment; }

    // A titled group of controls stacked from the top, added to the pane.
    QBoxLayout* addGroup(const QString& title);
    // A check box bound to its key; `action` runs after each change is stored.
    QCheckBox* makeCheckBox(const BoundCheckBox& box, const std::function<void()>& action = {});
    // Such check boxes one under the other in `group`.
    void addCheckBoxes(QBoxLayout* group, std::initializer_list<BoundCheckBox> boxes,
                       const std::function<void()>& action = {});
    // Ends the pane: what is left of its height stays empty below the groups.
    void finishLayout();

    // Asks the status menu for a rebuild.
    void requestMenuUpdate() const;

  private:
    PreferencesEnvironment m_environment;
    QString m_label;
    QString m_identifier;
    QIcon m_icon;
    PreferenceBinder* m_binder;
};
