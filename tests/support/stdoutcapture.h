#pragma once

#include <QString>
#include <QTemporaryFile>

namespace testsupport {

// Sends the process's standard output into a temporary file while it lives, so a
// test can check the lines the code printed. Not nestable; one at a time.
class StdoutCapture {
  public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Everything printed since construction, as UTF-8 text.
    [[nodiscard]] QString text();

  private:
    QTemporaryFile m_file;
    int m_savedStdout = -1;
};

} // namespace testsupport
