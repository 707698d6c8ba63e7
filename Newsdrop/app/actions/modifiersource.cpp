/*
 * Reads Shift from the live keyboard state, so it always answers.
 */
#include "app/actions/modifiersource.h"

#include <QGuiApplication>

std::optional<bool> KeyboardModifierSource::isShiftHeld() const {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}
