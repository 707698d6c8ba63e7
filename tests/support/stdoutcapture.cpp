#include "support/stdoutcapture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace testsupport {

StdoutCapture::StdoutCapture() {
    if (!m_file.open()) {
        std::fprintf(stderr, "cannot create the stdout capture file\n");
        std::abort();
    }
    std::fflush(stdout);
    m_savedStdout = ::dup(STDOUT_FILENO);
    ::dup2(m_file.handle(), STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture() {
    std::fflush(stdout);
    ::dup2(m_savedStdout, STDOUT_FILENO);
    ::close(m_savedStdout);
}

QString StdoutCapture::text() {
    std::fflush(stdout);
    QFile reader(m_file.fileName());
    if (!reader.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(reader.readAll());
}

} // namespace testsupport
