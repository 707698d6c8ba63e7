#include "browser/addfeed/sheetbuttons.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "ui/localizedstrings.h"

QHBoxLayout* sheetButtonRow(QWidget& owner, const std::function<void()>& ok,
                            const std::function<void()>& cancel) {
    auto* cancelButton = new QPushButton(localizedString(QStringLiteral("buttonCancel")), &owner);
    auto* okButton = new QPushButton(localizedString(QStringLiteral("buttonOK")), &owner);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    okButton->setObjectName(QStringLiteral("okButton"));
    // Only OK may be the default: a dialog without one makes the first auto-default
    // button of its focus chain the default when it shows, and that was Cancel.
    cancelButton->setAutoDefault(false);
    okButton->setAutoDefault(true);
    okButton->setDefault(true);
    QObject::connect(okButton, &QPushButton::clicked, &owner, ok);
    QObject::connect(cancelButton, &QPushButton::clicked, &owner, cancel);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancelButton);
    row->addWidget(okButton);
    return row;
}
