/*
 * Checks the library folder helpers. `findLibraryFolder` uses XDG_DATA_HOME only when it is
 * absolute and otherwise falls back to HOME/.local/share. It gives no folder when HOME is empty.
 * `createLibraryFolders` exits with a failure when there is no home, creates Caches and Images,
 * and leaves a file that already stands at Data. `createFolderIfNeeded` prints a line when it
 * fails. `ScopedEnvironment` records each variable before changing it.
 */
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "librarytesthelpers.h"
#include "support/stdoutcapture.h"

namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
  public:
    void set(const char* name, const QByteArray& value) {
        remember(name);
        qputenv(name, value);
    }
    void unset(const char* name) {
        remember(name);
        qunsetenv(name);
    }
    ~ScopedEnvironment() {
        // Replays the recorded entries in the order they were recorded. A name recorded with a
        // value has that value put back, and one recorded as unset is removed again.
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

  private:
    void remember(const char* name) {
        // Using `std::nullopt` for an unset variable keeps "unset" apart from "set to an empty
        // value" when restoring.
        m_saved.emplace_back(name,
                             qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

TEST(LibraryHelper, FolderComesFromTheDataHomeOrHome) {
    ScopedEnvironment environment;
    environment.set("HOME", "/home/someone");
    environment.set("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(model::findLibraryFolder(), "/data/home/Newsdrop");
    // A relative XDG_DATA_HOME is ignored, just as if it were unset.
    environment.set("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(model::findLibraryFolder(), "/home/someone/.local/share/Newsdrop");
    environment.unset("XDG_DATA_HOME");
    EXPECT_EQ(model::findLibraryFolder(), "/home/someone/.local/share/Newsdrop");
    environment.set("HOME", "");
    EXPECT_FALSE(model::findLibraryFolder());
}

TEST(LibraryHelperDeathTest, NoUsableHomeStopsTheProgram) {
    // The threadsafe style re-runs the test binary for the child instead of forking the current
    // process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child clears both variables, so the call without a folder finds none. It must exit with
    // EXIT_FAILURE and print this message.
    EXPECT_EXIT(
        {
            qunsetenv("XDG_DATA_HOME");
            qunsetenv("HOME");
            model::createLibraryFolders();
        },
        ::testing::ExitedWithCode(EXIT_FAILURE),
        "Could not find Application Support folder for current user!");
}

TEST(LibraryHelper, CreatesTheFolderAndItsSubfoldersOnce) {
    QTemporaryDir root;
    const QString folder = root.path() + "/deeper/Newsdrop";
    QDir().mkpath(folder);
    // A plain file where the Data folder would go, so that subfolder cannot be created.
    writeBytes(folder + "/Data", "a file");
    model::createLibraryFolders(folder);
    EXPECT_TRUE(QFileInfo(folder + "/Caches").isDir());
    EXPECT_TRUE(QFileInfo(folder + "/Images").isDir());
    EXPECT_TRUE(QFileInfo(folder + "/Data").isFile());
}

TEST(LibraryHelper, FailureToCreateIsPrinted) {
    QTemporaryDir root;
    // A file at "blocker" makes any folder below it impossible to create.
    writeBytes(root.path() + "/blocker", "a file");
    testsupport::StdoutCapture output;
    model::createFolderIfNeeded(root.path() + "/blocker/Newsdrop");
    // The printed line names only the last part of the path.
    EXPECT_TRUE(output.text().startsWith("Could not create directory Newsdrop, error: "))
        << output.text().toStdString();
}

} // namespace
