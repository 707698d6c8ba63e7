#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "platform/archive/keyedarchivable.h"

class FeedGroup;

// A node of the library tree: a subscription, a group or a separator. Nodes have
// identity (compare pointers, never names) and always live in a std::shared_ptr,
// because a group hands its children a weak back reference to itself. The three
// node classes are archived in the library file (feedarchiving.h).
class Feed : public std::enable_shared_from_this<Feed>, public platform::KeyedArchivable {
  public:
    enum class Kind { item = 0, group = 1, separator = 2 };
    [[nodiscard]] static std::optional<Kind> kindFromInt(qint64 value);

    ~Feed() override = default;
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

    [[nodiscard]] virtual QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    [[nodiscard]] Kind kind() const { return m_kind; }

    // Empty for a top-level node and for one whose group is gone.
    [[nodiscard]] std::shared_ptr<FeedGroup> parent() const { return m_parent.lock(); }
    void setParent(std::weak_ptr<FeedGroup> parent) { m_parent = std::move(parent); }

  protected:
    Feed(QString name, Kind kind) : m_name(std::move(name)), m_kind(kind) {}

    // The name as stored, without any fallback a subclass adds in name().
    [[nodiscard]] const QString& storedName() const { return m_name; }

  private:
    QString m_name;
    const Kind m_kind;
    std::weak_ptr<FeedGroup> m_parent;
};

using FeedPtr = std::shared_ptr<Feed>;
