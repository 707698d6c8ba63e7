/*
 * Builds the OPML export options panel and reports which layout the user chose. setUp nests a
 * container widget holding a stack widget; the stack's vertical layout carries two exclusive radio
 * buttons, the flat list first and checked, then the grouped one. keepsGroups reads the choice
 * back from the stack's layout rather than from the button group, so the order in which the
 * buttons are added to that layout decides the answer.
 */
#include "browser/opml/opmlexportaccessoryview.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/localizedstrings.h"

OPMLExportAccessoryView::OPMLExportAccessoryView(QWidget* parent) : QWidget(parent) {
    setUp();
}

void OPMLExportAccessoryView::setUp() {
    m_containerView = new QWidget(this);
    m_containerView->setObjectName(QStringLiteral("containerView"));
    auto* stack = new QWidget(m_containerView);
    stack->setObjectName(QStringLiteral("exportStackView"));
    auto* arranged = new QVBoxLayout(stack);
    arranged->setContentsMargins(0, 0, 0, 0);
    auto* flat = new QRadioButton(localizedString(QStringLiteral("Flat list of feeds")), stack);
    auto* grouped = new QRadioButton(localizedString(QStringLiteral("Feeds in their groups")), stack);
    flat->setChecked(true);
    m_exportFormatGroup = new QButtonGroup(this);
    m_exportFormatGroup->setExclusive(true);
    m_exportFormatGroup->addButton(flat);
    m_exportFormatGroup->addButton(grouped);
    arranged->addWidget(flat);
    arranged->addWidget(grouped);
    m_exportStackView = stack;

    auto* containerLayout = new QVBoxLayout(m_containerView);
    containerLayout->addWidget(stack);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_containerView);
}

bool OPMLExportAccessoryView::keepsGroups() const {
    const QLayout* arranged = m_exportStackView ? m_exportStackView->layout() : nullptr;
    if (!arranged)
        return false;
    // The cap of 2 and the count check both bound the scan. For example, with the grouped button
    // ticked, index 0 is unticked and index 1 returns true.
    for (int index = 0; index < 2 && index < arranged->count(); ++index) {
        const auto* button = qobject_cast<const QAbstractButton*>(arranged->itemAt(index)->widget());
        if (button && button->isChecked())
            return index == 1;
    }
    return false;
}
