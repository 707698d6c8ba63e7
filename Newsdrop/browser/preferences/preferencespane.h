#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QBoxLayout;
class QGroupBox;

// One pane of the preferences window: its tab's label, the identifier the window
// remembers it by, and a hook run each time the pane is about to be shown.
class PreferencesPane : public QWidget {
    Q_OBJECT
  public:
    PreferencesPane(QString label, QString identifier, QIcon icon, QWidget* parent = nullptr);

    [[nodiscard]] const QString& label() const { return m_label; }
    [[nodiscard]] const QString& identifier() const { return m_identifier; }
    [[nodiscard]] const QIcon& icon() const { return m_icon; }

    virtual void viewWillAppear() {}

  protected:
    // A titled group of controls stacked from the top, added to the pane.
    QBoxLayout* addGroup(const QString& title);
    // Ends the pane: what is left of its height stays empty below the groups.
    void finishLayout();

  private:
    QString m_label;
    QString m_identifier;
    QIcon m_icon;
};
