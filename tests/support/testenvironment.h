#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Points HOME and the XDG folders at a fresh temporary folder for the life of the
// process, so no test can touch the real user's files. Call before the Qt
// application object exists.
class TestEnvironment {
  public:
    TestEnvironment();
    [[nodiscard]] QString home() const { return m_home.path(); }

  private:
    QTemporaryDir m_home;
};

} // namespace testsupport
