#include "ui/alreadysubscribedalert.h"

#include <QStringList>

#include "ui/localizedstrings.h"

AlertPresenter::Alert alreadySubscribedAlert(const std::vector<FeedItemPtr>& existing) {
    QStringList names;
    for (const FeedItemPtr& item : existing)
        names << QStringLiteral("“%1”").arg(item->name());
    const QString message =
        localizedString(existing.size() == 1 ? QStringLiteral("alreadySubscribedMessage")
                                             : QStringLiteral("alreadySubscribedManyMessage"));
    return {localizedString(QStringLiteral("alreadySubscribedTitle")),
            message.arg(names.join(QStringLiteral(", "))),
            {},
            QMessageBox::Information};
}
