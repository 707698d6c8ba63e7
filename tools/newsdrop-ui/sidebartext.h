#pragma once

#include <QModelIndex>

class QAbstractItemModel;

// Prints the sidebar's rows under `parent`, two spaces deeper per level: "----" for a
// separator, the counter in brackets when it shows one.
void printSidebarRows(const QAbstractItemModel& model, const QModelIndex& parent = {}, int depth = 0);
