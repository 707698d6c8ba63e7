#pragma once

#include <QString>
#include <memory>

// A category of a feed or an entry. Compared by identity: a set of categories
// keeps every instance, even two with equal texts.
class VellumCategory {
  public:
    VellumCategory() = default;

    [[nodiscard]] const QString& term() const { return m_term; }
    // Also fills an empty label; a later setLabel replaces it.
    void setTerm(const QString& term);
    [[nodiscard]] const QString& label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }

  private:
    QString m_term;
    QString m_label;
};

using VellumCategoryPtr = std::shared_ptr<VellumCategory>;
