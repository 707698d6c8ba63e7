#pragma once

#include <QLoggingCategory>

namespace testsupport {

// Turns `category`'s debug lines on while it lives, for tests that check a line
// the program prints only when a developer asks for it.
class DebugCategoryOn {
  public:
    explicit DebugCategoryOn(const QLoggingCategory& category)
        : m_category(const_cast<QLoggingCategory&>(category)), m_wasOn(category.isDebugEnabled()) {
        m_category.setEnabled(QtDebugMsg, true);
    }
    ~DebugCategoryOn() { m_category.setEnabled(QtDebugMsg, m_wasOn); }
    DebugCategoryOn(const DebugCategoryOn&) = delete;
    DebugCategoryOn& operator=(const DebugCategoryOn&) = delete;

  private:
    QLoggingCategory& m_category;
    bool m_wasOn;
};

} // namespace testsupport
