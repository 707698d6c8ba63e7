/*
 * Creates a unique temporary folder and points HOME and the XDG directory variables at folders
 * inside it, creating each folder.
 */
#include "support/testenvironment.h"

#include <QDir>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

// QTemporaryDir replaces the trailing XXXXXX to make the folder name unique; the test process
// aborts if the folder cannot be created.
TestEnvironment::TestEnvironment() : m_home(QDir::tempPath() + "/newsdrop-test-XXXXXX") {
    if (!m_home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary HOME\n");
        std::abort();
    }
    const QString root = m_home.path();
    const struct {
        const char* name;
        const char* sub;
    } vars[] = {{"HOME", ""},
                {"XDG_DATA_HOME", "/.local/share"},
                {"XDG_CONFIG_HOME", "/.config"},
                {"XDG_CACHE_HOME", "/.cache"},
                {"XDG_STATE_HOME", "/.local/state"},
                {"XDG_RUNTIME_DIR", "/runtime"}};
    for (const auto& v : vars) {
        // HOME has an empty suffix, so it is the root itself; the other variables get subfolders
        // of it.
        const QString path = root + v.sub;
        QDir().mkpath(path);
        qputenv(v.name, path.toLocal8Bit());
    }
    // The runtime folder is limited to its owner, as the XDG runtime directory rules require.
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace testsupport
