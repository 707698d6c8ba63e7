/*
 * Base for each preferences pane. The constructor makes a binder over the environment's defaults
 * and an empty vertical layout. Subclasses then add groups and bound check boxes, and call
 * finishLayout last. requestMenuUpdate forwards to the environment's hook when one is set.
 */
#include "browser/preferences/preferencespane.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "browser/preferences/preferencebinder.h"

PreferencesPane::PreferencesPane(const PreferencesEnvironment& environment, QString label, QString identifier,
                                 QIcon icon, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_label(std::move(label)),
      m_identifier(std::move(identifier)), m_icon(std::move(icon)),
      m_binder(new PreferenceBinder(environment.defaults, this)) {
    // Checked only in debug builds.
    Q_ASSERT_X(environment.syncUserInterface, "PreferencesPane", "needs the sync path");
    setObjectName(m_identifier);
    // The layout is installed on the pane; addGroup and finishLayout cast layout() to QBoxLayout
    // and rely on this one.
    new QVBoxLayout(this);
}

QBoxLayout* PreferencesPane::addGroup(const QString& title) {
    auto* group = new QGroupBox(title, this);
    auto* groupLayout = new QVBoxLayout(group);
    // Each group goes below the ones added before it.
    static_cast<QBoxLayout*>(layout())->addWidget(group);
    return groupLayout;
}

QCheckBox* PreferencesPane::makeCheckBox(const BoundCheckBox& box, const std::function<void()>& action) {
    auto* checkBox = new QCheckBox(box.title, this);
    m_binder->bind(checkBox, box.key, action);
    return checkBox;
}

void PreferencesPane::addCheckBoxes(QBoxLayout* group, std::initializer_list<BoundCheckBox> boxes,
                                    const std::function<void()>& action) {
    for (const BoundCheckBox& box : boxes)
        group->addWidget(makeCheckBox(box, action));
}

void PreferencesPane::finishLayout() {
    // Stretch factor 1 takes the leftover height; a group added after this would sit below the
    // empty space.
    static_cast<QBoxLayout*>(layout())->addStretch(1);
}

void PreferencesPane::requestMenuUpdate() const {
    // With no hook set, the request does nothing.
    if (m_environment.requestMenuUpdate)
        m_environment.requestMenuUpdate();
}
