#pragma once

#include <QString>
#include <QTemporaryFile>
#include <unistd.h>

namespace testsupport {

// Sends the process's standard output (or the descriptor given, such as
// STDERR_FILENO) into a temporary file while it lives, so a test can check the lines
// the code printed. Not nestable; one at a time per descriptor.
class StdoutCapture {
  public:
    explicit StdoutCapture(int descriptor = STDOUT_FILENO);
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Everything printed since construction, as UTF-8 text.
    [[nodiscard]] QString text();

  private:
    void flush() const;

    QTemporaryFile m_file;
    int m_descriptor;
    int m_savedDescriptor = -1;
};

} // namespace testsupport
