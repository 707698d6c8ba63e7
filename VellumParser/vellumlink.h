#pragma once

#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "VellumParser/compacturl.h"

enum class VellumLinkRelation { alternate = 0, related = 1, self = 2, enclosure = 3, via = 4, unknown = 5 };

[[nodiscard]] std::optional<VellumLinkRelation> linkRelationFromInt(qint64 value);
// Lower-cases the text; anything but the five known names gives `unknown`.
[[nodiscard]] VellumLinkRelation linkRelationFromRel(const QString& rel);
[[nodiscard]] QString relText(VellumLinkRelation relation);

// A link of a feed or an entry. Shared by reference (std::shared_ptr).
class VellumLink {
  public:
    VellumLink() = default;

    // Made at each call: the link keeps it compact.
    [[nodiscard]] std::optional<QUrl> url() const;
    [[nodiscard]] bool hasUrl() const { return m_url.has_value(); }
    void setUrl(const std::optional<QUrl>& url);
    [[nodiscard]] const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    [[nodiscard]] VellumLinkRelation relation() const { return m_relation; }
    void setRelation(VellumLinkRelation relation) { m_relation = relation; }
    [[nodiscard]] qint64 length() const { return m_length; }
    void setLength(qint64 length) { m_length = length; }

    // Titles and relations always compare; URLs only when both links have one;
    // length never does.
    [[nodiscard]] bool operator==(const VellumLink& other) const;
    [[nodiscard]] size_t hash() const;
    // The URL's own hash (0 without one, and for an empty one), taken when it was set.
    [[nodiscard]] size_t urlHash() const { return m_urlHash; }

  private:
    // The feed codec restores the URL and its hash as they were taken.
    friend struct VellumFeedCodecAccess;
    [[nodiscard]] static size_t hashOf(const QUrl& url);

    std::optional<CompactUrl> m_url;
    size_t m_urlHash = 0;
    QString m_title;
    VellumLinkRelation m_relation = VellumLinkRelation::alternate;
    qint64 m_length = 0;
};

using VellumLinkPtr = std::shared_ptr<VellumLink>;

[[nodiscard]] VellumLinkPtr makeVellumLink(const std::optional<QUrl>& url, VellumLinkRelation relation);

// A set of links by link equality, in insertion order: the first of two equal
// links stays. Insertion order also makes the choice among several alternate
// links stable, which entry keys depend on. Insertion and lookup take constant
// time on average: entries of hostile feeds carry tens of thousands of links. A
// link must not change while it is in a set.
class VellumLinkSet {
  public:
    VellumLinkSet() = default;
    VellumLinkSet(const VellumLinkSet& other);
    VellumLinkSet& operator=(const VellumLinkSet& other);
    VellumLinkSet(VellumLinkSet&&) noexcept = default;
    VellumLinkSet& operator=(VellumLinkSet&&) noexcept = default;
    ~VellumLinkSet();

    // Returns false when an equal link is already in the set.
    bool insert(VellumLinkPtr link);
    [[nodiscard]] bool contains(const VellumLink& link) const;
    [[nodiscard]] size_t size() const { return m_links.size(); }
    [[nodiscard]] bool empty() const { return m_links.empty(); }
    [[nodiscard]] auto begin() const { return m_links.begin(); }
    [[nodiscard]] auto end() const { return m_links.end(); }
    [[nodiscard]] const VellumLinkPtr& operator[](size_t index) const { return m_links[index]; }
    void clear();

  private:
    // Small sets, the usual case, are searched; larger ones get an index, made only
    // then: every entry of a library has a set.
    static constexpr size_t indexThreshold = 16;
    [[nodiscard]] bool isIndexed() const { return m_links.size() >= indexThreshold; }
    void index(const VellumLink& link);
    void indexAll();

    // Equality always compares title and relation, so links fall into groups by them.
    // A link without URL equals every member of its group, so a group holds either
    // that one link or links whose URLs all differ.
    struct GroupKey {
        QString title;
        VellumLinkRelation relation;
        bool operator==(const GroupKey&) const = default;
    };
    struct GroupKeyHash {
        size_t operator()(const GroupKey& key) const noexcept;
    };
    struct AddressedLinkHash {
        size_t operator()(const VellumLink* link) const noexcept;
    };
    struct AddressedLinkEqual {
        bool operator()(const VellumLink* left, const VellumLink* right) const noexcept {
            return *left == *right;
        }
    };

    struct Index {
        // Per group: whether its member is a link without URL.
        std::unordered_map<GroupKey, bool, GroupKeyHash> groups;
        // The links with a URL; the pointers stay valid because m_links shares them.
        std::unordered_set<const VellumLink*, AddressedLinkHash, AddressedLinkEqual> addressedLinks;
    };

    std::vector<VellumLinkPtr> m_links;
    // Set while isIndexed().
    std::unique_ptr<Index> m_index;
};
