#pragma once

#include <QString>
#include <utility>

namespace platform {

// The outcome of work that gives nothing back but may fail: success, or the message
// of what went wrong. True on success, so `if (!status)` reads "if it failed".
class [[nodiscard]] Status {
  public:
    Status() = default; // success
    [[nodiscard]] static Status failure(QString message) { return Status(std::move(message)); }

    [[nodiscard]] bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    // Empty on success.
    [[nodiscard]] const QString& error() const { return m_error; }

  private:
    explicit Status(QString message) : m_error(std::move(message)), m_failed(true) {}

    QString m_error;
    bool m_failed = false;
};

} // namespace platform
