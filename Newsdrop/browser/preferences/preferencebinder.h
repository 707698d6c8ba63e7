#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QDoubleSpinBox;
class QWidget;

namespace platform {
class UserDefaults;
}

// Ties controls to preference keys: a control shows its key's value, and a change
// the user makes is stored under the key before the control's action runs, so the
// action's handler reads the new value. A change of the key from elsewhere shows
// in the control without running the action. Main thread only.
class PreferenceBinder : public QObject {
    Q_OBJECT
  public:
    using Action = std::function<void()>;

    explicit PreferenceBinder(platform::UserDefaults& defaults, QObject* parent = nullptr);

    // A check box: the key's Boolean.
    void bind(QAbstractButton* checkBox, const QString& key, Action action = {});
    // A pop-up: the key's integer is the chosen position (-1 chooses nothing).
    void bind(QComboBox* popUp, const QString& key, Action action = {});
    // A number field: the key's real.
    void bind(QDoubleSpinBox* field, const QString& key, Action action = {});

    // A control that is usable only while the key's Boolean is true.
    void bindEnabled(QWidget* control, const QString& key);

    // Shows every key's value again (the items of a pop-up may have changed).
    void refresh();

    // The control whose value is bound to `key`; null when none is.
    [[nodiscard]] QObject* control(const QString& key) const;
    // The keys whose values are bound, in binding order.
    [[nodiscard]] QStringList keys() const;

  private:
    struct Binding {
        QString key;
        QObject* control; // null for an enabled state
        std::function<void()> show;
    };

    void observe(const QString& key, QObject* control, std::function<void()> show);

    platform::UserDefaults& m_defaults;
    std::vector<Binding> m_bindings;
};
