#pragma once

class QWidget;

// Sizes `window` to its contents and puts it in the middle of the primary screen.
void centreOnScreen(QWidget& window);
