#pragma once

#include <QString>
#include <memory>
#include <vector>

// A named collection of entities whose content is recomputed by reload(); between
// reloads it is a snapshot. Main thread only.
template <typename T> class CollectionEntity {
  public:
    CollectionEntity(QString name, bool isGroup, std::vector<std::shared_ptr<T>> entities)
        : m_name(std::move(name)), m_isGroup(isGroup), m_entities(std::move(entities)) {}
    virtual ~CollectionEntity() = default;
    CollectionEntity(const CollectionEntity&) = delete;
    CollectionEntity& operator=(const CollectionEntity&) = delete;

    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] bool isGroup() const { return m_isGroup; }
    void setIsGroup(bool isGroup) { m_isGroup = isGroup; }
    [[nodiscard]] const std::vector<std::shared_ptr<T>>& entities() const { return m_entities; }
    void setEntities(std::vector<std::shared_ptr<T>> entities) { m_entities = std::move(entities); }

    virtual void reload() {}

  protected:
    // For a reload that changes part of the list in place.
    std::vector<std::shared_ptr<T>>& mutableEntities() { return m_entities; }

  private:
    const QString m_name;
    bool m_isGroup;
    std::vector<std::shared_ptr<T>> m_entities;
};
