/*
 * Finds the main program's executable from the launcher's own path and the relative locations of
 * both programs in the build configuration.
 */
#include "launcher/mainexecutablepath.h"

#include "buildconfig.h"
#include "platform/programlayout.h"

namespace launcher {

std::optional<QString> mainExecutablePath(const QString& launcherPath) {
    return platform::siblingProgramPath(launcherPath, QString::fromUtf8(buildconfig::launcherRelativePath),
                                        QString::fromUtf8(buildconfig::mainRelativePath));
}

} // namespace launcher
