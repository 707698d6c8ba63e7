/*
 * Prints an item model as indented text, depth first, one line per row, recursing into each row's
 * children right after the row itself.
 */
#include "sidebartext.h"

#include <QAbstractItemModel>
#include <cstdio>

#include "browser/feeds/feedsoutlineviewdatacontroller.h"

void printSidebarRows(const QAbstractItemModel& model, const QModelIndex& parent, int depth) {
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const auto kind = static_cast<FeedsOutlineViewDataController::RowKind>(
            index.data(FeedsOutlineViewDataController::RowKindRole).toInt());
        // Separators are recognised by the row-kind role, not by their text.
        const QString text = kind == FeedsOutlineViewDataController::RowKind::separator
                                 ? QStringLiteral("----")
                                 : index.data().toString();
        const QString counter = index.data(FeedsOutlineViewDataController::CounterRole).toString();
        // Indents by two spaces per level and adds the counter only when it is non-empty. For
        // example, a row "Tech" at depth 2 with counter "3" prints "    Tech  [3]".
        std::printf("%s%s%s\n", QString(depth * 2, QLatin1Char(' ')).toUtf8().constData(), qPrintable(text),
                    counter.isEmpty() ? "" : qPrintable(QStringLiteral("  [") + counter + QLatin1Char(']')));
        printSidebarRows(model, index, depth + 1);
    }
}
