/*
 * Redirects a file descriptor into a temporary file with dup/dup2 and restores it on destruction.
 * text() reads back what was written.
 */
#include "support/stdoutcapture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace testsupport {

StdoutCapture::StdoutCapture(int descriptor) : m_descriptor(descriptor) {
    if (!m_file.open()) {
        std::fprintf(stderr, "cannot create the stdout capture file\n");
        std::abort();
    }
    // Flushing first keeps output buffered before construction out of the capture file.
    flush();
    // The original descriptor is kept so the destructor can put it back and then close the copy.
    m_savedDescriptor = ::dup(m_descriptor);
    ::dup2(m_file.handle(), m_descriptor);
}

StdoutCapture::~StdoutCapture() {
    // Flushing here moves output still buffered in stdio into the file before the descriptor is
    // restored.
    flush();
    ::dup2(m_savedDescriptor, m_descriptor);
    ::close(m_savedDescriptor);
}

void StdoutCapture::flush() const {
    // Only STDERR_FILENO flushes stderr; every other descriptor flushes stdout.
    std::fflush(m_descriptor == STDERR_FILENO ? stderr : stdout);
}

QString StdoutCapture::text() {
    flush();
    // Reopening the file by name reads from the start every time, so repeated calls return
    // everything captured so far.
    QFile reader(m_file.fileName());
    if (!reader.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(reader.readAll());
}

} // namespace testsupport
