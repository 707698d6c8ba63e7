#pragma once

#include <QString>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

// Redirects the process's standard output into a temporary file while alive;
// `text()` returns what was written so far.
class StdoutCapture {
  public:
    StdoutCapture() {
        std::fflush(stdout);
        file.open();
        saved = dup(STDOUT_FILENO);
        dup2(file.handle(), STDOUT_FILENO);
    }
    ~StdoutCapture() { restore(); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    QString text() {
        std::fflush(stdout);
        file.seek(0);
        return QString::fromUtf8(file.readAll());
    }

  private:
    void restore() {
        if (saved < 0)
            return;
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
        saved = -1;
    }

    QTemporaryFile file;
    int saved = -1;
};
