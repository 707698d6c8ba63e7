#pragma once

#include <functional>

class QHBoxLayout;
class QWidget;

// The Cancel and OK buttons ("cancelButton", "okButton"; OK the default, so Return
// is OK) at the right end of a new row, for `owner`'s layout.
[[nodiscard]] QHBoxLayout* sheetButtonRow(QWidget& owner, const std::function<void()>& ok,
                                          const std::function<void()>& cancel);
