#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// One subcommand of newsdrop-ui. A file defines its command and registers it with a
// namespace-scope `const bool registered = registerUiCommand({...});`.
struct UiCommand {
    const char* name;
    const char* arguments;
    int (*run)(const QStringList& arguments);
    // Runs before the application object exists (scheme registration, attributes).
    void (*prepare)() = nullptr;
};

bool registerUiCommand(const UiCommand& command);

// Renders `widget` (shown or not) into a PNG at `path`; false, with the reason printed.
[[nodiscard]] bool saveScreenshot(QWidget& widget, const QString& path);

// The value after `option` in `arguments` (removing both), or a null string.
[[nodiscard]] QString takeOption(QStringList& arguments, const QString& option);
