#pragma once

#include <QString>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

// Redirects the process's standard output (or the descriptor given, such as
// STDERR_FILENO) into a temporary file while alive; `text()` returns what was
// written so far.
class StdoutCapture {
  public:
    explicit StdoutCapture(int descriptor = STDOUT_FILENO) : captured(descriptor) {
        flush();
        file.open();
        saved = dup(captured);
        dup2(file.handle(), captured);
    }
    ~StdoutCapture() { restore(); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    QString text() {
        flush();
        file.seek(0);
        return QString::fromUtf8(file.readAll());
    }

  private:
    void restore() {
        if (saved < 0)
            return;
        flush();
        dup2(saved, captured);
        close(saved);
        saved = -1;
    }

    void flush() const { std::fflush(captured == STDERR_FILENO ? stderr : stdout); }

    int captured;
    QTemporaryFile file;
    int saved = -1;
};
