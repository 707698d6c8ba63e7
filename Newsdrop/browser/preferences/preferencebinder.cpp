/*
 * Keeps, for each key, a show handler that copies the stored value into a control with its signals
 * blocked. It also connects the control's change signal so the new value is stored and then the
 * optional action runs. Each handler runs once at bind time, is registered with the defaults for
 * that key, and is kept in m_bindings so refresh can run them all again. control() and keys() look
 * only at bindings that carry a control.
 */
#include "browser/preferences/preferencebinder.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSignalBlocker>
#include <QWidget>

#include "platform/userdefaults.h"

PreferenceBinder::PreferenceBinder(platform::UserDefaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults) {}

// The handlers that show a value hold no binder: the control may outlive it.
void PreferenceBinder::observe(const QString& key, QObject* control, std::function<void()> show) {
    // Shows the stored value at once, so the control is correct before any change notice.
    show();
    m_defaults.observe(key, control, show);
    m_bindings.push_back({key, control, std::move(show)});
}

void PreferenceBinder::bind(QAbstractButton* checkBox, const QString& key, Action action) {
    checkBox->setCheckable(true);
    observe(key, checkBox, [defaults = &m_defaults, checkBox, key] {
        // Blocking keeps the toggled handler below from writing the shown value back and running
        // the action.
        const QSignalBlocker blocker(checkBox);
        checkBox->setChecked(defaults->boolForKey(key));
    });
    connect(checkBox, &QAbstractButton::toggled, this, [this, key, action = std::move(action)](bool isOn) {
        m_defaults.setValue(key, isOn);
        if (action)
            action();
    });
}

void PreferenceBinder::bind(QComboBox* popUp, const QString& key, Action action) {
    observe(key, popUp, [defaults = &m_defaults, popUp, key] {
        const QSignalBlocker blocker(popUp);
        const qint64 index = defaults->integerForKey(key);
        // A stored index outside the items, for example 5 with three items, shows no choice (-1)
        // instead of a wrong one.
        popUp->setCurrentIndex(index >= 0 && index < popUp->count() ? int(index) : -1);
    });
    connect(popUp, &QComboBox::currentIndexChanged, this, [this, key, action = std::move(action)](int index) {
        m_defaults.setValue(key, qint64(index));
        if (action)
            action();
    });
}

void PreferenceBinder::bind(QDoubleSpinBox* field, const QString& key, Action action) {
    // Typing stores the value once, when the field is left or Return is pressed.
    field->setKeyboardTracking(false);
    observe(key, field, [defaults = &m_defaults, field, key] {
        const QSignalBlocker blocker(field);
        field->setValue(defaults->doubleForKey(key));
    });
    connect(field, &QDoubleSpinBox::valueChanged, this,
            [this, key, action = std::move(action)](double value) {
                m_defaults.setValue(key, value);
                if (action)
                    action();
            });
}

void PreferenceBinder::bindEnabled(QWidget* control, const QString& key) {
    const auto show = [defaults = &m_defaults, control, key] {
        control->setEnabled(defaults->boolForKey(key));
    };
    show();
    m_defaults.observe(key, control, show);
    // Stored without a control, so this key is left out of control() and keys() but is still
    // redrawn by refresh.
    m_bindings.push_back({key, nullptr, show});
}

void PreferenceBinder::refresh() {
    for (const Binding& binding : m_bindings)
        binding.show();
}

QObject* PreferenceBinder::control(const QString& key) const {
    for (const Binding& binding : m_bindings) {
        // When several controls share one key, the first one bound wins.
        if (binding.control && binding.key == key)
            return binding.control;
    }
    return nullptr;
}

QStringList PreferenceBinder::keys() const {
    QStringList keys;
    for (const Binding& binding : m_bindings) {
        if (binding.control)
            keys.append(binding.key);
    }
    return keys;
}
