#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What decides whether the web engine can start in this process. The engine does not
// fail when it cannot: it ends the process at its first use (no QtWebEngineProcess:
// an abort; as root with its sandbox on: exit(1)), with nothing saved. So the pane
// looks first and does without the engine.
struct WebEngineStartFacts {
    std::optional<QString> processPathOverride; // QTWEBENGINEPROCESS_PATH, the only place looked at when set
    QStringList processPaths;                   // where the engine looks otherwise
    bool isRoot = false;
    bool isSandboxOff = false; // QTWEBENGINE_DISABLE_SANDBOX, or --no-sandbox in the engine's flags
};

// Why the engine would end the process if started with `facts`; empty when it can start.
[[nodiscard]] QString webEngineStartBlocker(const WebEngineStartFacts& facts);

// The facts of this process.
[[nodiscard]] WebEngineStartFacts currentWebEngineStartFacts();
