/*
 * Prints whole lines to standard output under one mutex, converting Qt text to UTF-8 first.
 */
#include "platform/console.h"

#include <QByteArray>
#include <cstdio>
#include <mutex>

namespace platform {

namespace {
std::mutex& consoleMutex() {
    // A function-local static is built on first use, so printing works whatever the order of
    // static initialization.
    static std::mutex mutex;
    return mutex;
}

void writeLine(const char* data, std::size_t size) {
    // Text, newline and flush all happen under the lock, so no other thread's output lands inside
    // a line.
    std::lock_guard lock(consoleMutex());
    std::fwrite(data, 1, size, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace

void printLine(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    writeLine(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

void printLine(const char* text) {
    // A null pointer prints an empty line.
    const QByteArrayView view(text ? text : "");
    writeLine(view.data(), static_cast<std::size_t>(view.size()));
}

} // namespace platform
