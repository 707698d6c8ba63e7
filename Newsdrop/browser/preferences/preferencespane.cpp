#include "browser/preferences/preferencespane.h"

#include <QGroupBox>
#include <QVBoxLayout>

PreferencesPane::PreferencesPane(QString label, QString identifier, QIcon icon, QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_identifier(std::move(identifier)),
      m_icon(std::move(icon)) {
    setObjectName(m_identifier);
    new QVBoxLayout(this);
}

QBoxLayout* PreferencesPane::addGroup(const QString& title) {
    auto* group = new QGroupBox(title, this);
    auto* groupLayout = new QVBoxLayout(group);
    static_cast<QBoxLayout*>(layout())->addWidget(group);
    return groupLayout;
}

void PreferencesPane::finishLayout() {
    static_cast<QBoxLayout*>(layout())->addStretch(1);
}
