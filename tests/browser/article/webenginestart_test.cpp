/*
 * Tests the check that tells why the web engine would end the process before it starts, and the
 * reader that gathers its inputs from environment variables. Each row fills the facts in order:
 * helper path override, candidate helper paths, whether the process runs as root, and whether the
 * sandbox is off; an empty result means nothing blocks the start.
 */
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "browser/article/webenginestart.h"

// The engine ends the process in both cases (an abort without its helper program,
// exit(1) as root with its sandbox on), so the pane must see them coming.
TEST(WebEngineStart, TellsWhenTheEngineWouldEndTheProcess) {
    QTemporaryDir folder;
    const QString missing = folder.filePath("QtWebEngineProcess");
    const QString program = QStringLiteral("/bin/sh");
    const struct Row {
        const char* name;
        WebEngineStartFacts facts;
        QString blocker;
    } rows[] = {
        {"helper found", {std::nullopt, {missing, program}, false, false}, {}},
        {"helper nowhere",
         {std::nullopt, {missing}, false, false},
         "the web engine's helper program was not found at " + missing},
        {"helper named elsewhere", {program, {missing}, false, false}, {}},
        {"named helper missing",
         {"/nonexistent", {program}, false, false},
         "the web engine's helper program was not found at /nonexistent"},
        {"a folder is no helper",
         {folder.path(), {}, false, false},
         "the web engine's helper program was not found at " + folder.path()},
        {"root with the sandbox on",
         {std::nullopt, {program}, true, false},
         "the web engine does not run as root with its sandbox on"},
        {"root with the sandbox off", {std::nullopt, {program}, true, true}, {}},
    };
    // With an override set only that path is judged, so a good override passes over a missing
    // candidate and a missing override fails despite a good candidate; a folder never counts as
    // the helper.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(webEngineStartBlocker(row.facts), row.blocker);
    }
}

TEST(WebEngineStart, ReadsTheSandboxSwitchesOfThisProcess) {
    // Only --no-sandbox as a whole switch counts; --no-sandboxes does not, so the result then
    // rests on QTWEBENGINE_DISABLE_SANDBOX alone.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    EXPECT_TRUE(currentWebEngineStartFacts().isSandboxOff);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandboxes");
    const bool disabledByVariable = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    EXPECT_EQ(currentWebEngineStartFacts().isSandboxOff, disabledByVariable);
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINEPROCESS_PATH", "/nonexistent");
    EXPECT_EQ(currentWebEngineStartFacts().processPathOverride, QString("/nonexistent"));
    qunsetenv("QTWEBENGINEPROCESS_PATH");
    // With the variable unset there is no override at all, not an empty path.
    EXPECT_FALSE(currentWebEngineStartFacts().processPathOverride.has_value());
}
