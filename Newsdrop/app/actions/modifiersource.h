#pragma once

#include <optional>

// Whether Shift is held while an action runs; none when the action came without an
// event that could tell (a menu shown by the panel over D-Bus).
class ModifierSource {
  public:
    virtual ~ModifierSource() = default;
    [[nodiscard]] virtual std::optional<bool> isShiftHeld() const = 0;
};

// Asks the window system for the keyboard state at the moment of the action.
class KeyboardModifierSource : public ModifierSource {
  public:
    [[nodiscard]] std::optional<bool> isShiftHeld() const override;
};
