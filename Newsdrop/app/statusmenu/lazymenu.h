#pragma once

#include <functional>

class QMenu;

// Fills `menu` with `fill` the first time it is about to show, whether Qt draws
// it or a panel asks for it over D-Bus (dbusmenu's AboutToShow reaches the
// menu's aboutToShow), so a rebuild makes no items for menus nobody opens.
void fillWhenShown(QMenu* menu, std::function<void()> fill);

// Runs the fill that `menu` still waits for, if any. For code that reads the
// items of a menu without opening it.
void fillNow(QMenu* menu);

// Runs `change` on `menu` while its exported (D-Bus) counterpart keeps quiet, and
// then lets one layout update through: a panel otherwise hears one LayoutUpdated
// signal per item added or removed. Without an exported menu it just runs.
void changeWithOneLayoutUpdate(QMenu* menu, const std::function<void()>& change);

// The two halves of that: a change the exported menu does not hear of, and one layout
// update for every such change since the last. For a change made over several turns.
void changeQuietly(QMenu* menu, const std::function<void()>& change);
void announceLayout(QMenu* menu);
