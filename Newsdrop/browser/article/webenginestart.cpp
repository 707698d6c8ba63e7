/*
 * Decides, before the web engine is first used, whether it could start in this process.
 * currentWebEngineStartFacts reads the helper program's possible places, the user ids and the
 * sandbox switches from the environment. webEngineStartBlocker turns those facts into a reason, or
 * an empty string when nothing blocks the start. The decision reads only its argument, so any set
 * of facts can be passed to it.
 */
#include "browser/article/webenginestart.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <unistd.h>

namespace {

bool isProgram(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString webEngineStartBlocker(const WebEngineStartFacts& facts) {
    // When the override is set, it is the only path tried, even if a default place holds the
    // program.
    const QStringList looked =
        facts.processPathOverride ? QStringList{*facts.processPathOverride} : facts.processPaths;
    bool found = false;
    for (const QString& path : looked)
        found = found || isProgram(path);
    if (!found)
        return QStringLiteral("the web engine's helper program was not found at %1").arg(looked.join(", "));
    // The helper program is checked first, so a missing program is the reason given even for root.
    if (facts.isRoot && !facts.isSandboxOff)
        return QStringLiteral("the web engine does not run as root with its sandbox on");
    return {};
}

WebEngineStartFacts currentWebEngineStartFacts() {
    WebEngineStartFacts facts;
    if (qEnvironmentVariableIsSet("QTWEBENGINEPROCESS_PATH"))
        facts.processPathOverride = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    const QString name = QStringLiteral("/QtWebEngineProcess");
    facts.processPaths = {QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + name,
                          QCoreApplication::applicationDirPath() + name};
    // Either the real or the effective user id being zero counts as root.
    facts.isRoot = ::getuid() == 0 || ::geteuid() == 0;
    const QString flags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS");
    // The flags are split on spaces, so "--no-sandbox" counts only as a whole word: "--foo
    // --no-sandbox" turns the sandbox off, "--no-sandbox=1" does not.
    facts.isSandboxOff =
        qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
        flags.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QStringLiteral("--no-sandbox"));
    return facts;
}
