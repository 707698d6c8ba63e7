#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

#include "VellumParser/vellumcategory.h"
#include "VellumParser/vellumcontent.h"
#include "VellumParser/vellumenclosure.h"
#include "VellumParser/vellumlink.h"

class VellumFeed;

// One article of a feed. Compared by identity. Refers to its feed weakly: an
// entry that outlives its feed sees no feed.
class VellumEntry {
  public:
    enum class State { unread = 0, read = 1 };
    [[nodiscard]] static std::optional<State> stateFromInt(qint64 value);

    VellumEntry();

    [[nodiscard]] const QString& identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }
    [[nodiscard]] const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    [[nodiscard]] const QDateTime& dateCreated() const { return m_dateCreated; }
    void setDateCreated(const QDateTime& date) { m_dateCreated = date; }
    [[nodiscard]] const QDateTime& dateUpdated() const { return m_dateUpdated; }
    void setDateUpdated(const QDateTime& date) { m_dateUpdated = date; }

    [[nodiscard]] const VellumContentPtr& content() const { return m_content; }
    // On an entry of an Atom feed without a summary, the content also becomes the summary.
    void setContent(VellumContentPtr content);
    [[nodiscard]] const VellumContentPtr& summary() const { return m_summary; }
    void setSummary(VellumContentPtr summary) { m_summary = std::move(summary); }

    [[nodiscard]] const QString& copyright() const { return m_copyright; }
    void setCopyright(const QString& copyright) { m_copyright = copyright; }

    [[nodiscard]] const std::vector<VellumCategoryPtr>& categories() const { return m_categories; }
    void insertCategory(VellumCategoryPtr category) { m_categories.push_back(std::move(category)); }
    void setCategories(std::vector<VellumCategoryPtr> categories) { m_categories = std::move(categories); }

    // Links change only through insertLink and setLinks, which the kept state key
    // relies on.
    [[nodiscard]] const VellumLinkSet& links() const { return m_links; }
    bool insertLink(VellumLinkPtr link);
    void setLinks(VellumLinkSet links);

    [[nodiscard]] const std::vector<VellumEnclosurePtr>& enclosures() const { return m_enclosures; }
    void insertEnclosure(VellumEnclosurePtr enclosure) { m_enclosures.push_back(std::move(enclosure)); }
    void setEnclosures(std::vector<VellumEnclosurePtr> enclosures) { m_enclosures = std::move(enclosures); }

    [[nodiscard]] std::shared_ptr<VellumFeed> feed() const { return m_feed.lock(); }
    void setFeed(const std::shared_ptr<VellumFeed>& feed) { m_feed = feed; }

    [[nodiscard]] State state() const { return m_state; }
    void setState(State state) { m_state = state; }

    // The identity of the entry across fetches: identifier, else the URL's
    // absolute text, else the title.
    [[nodiscard]] QString key() const;
    // The only link's URL, else the first alternate link's.
    [[nodiscard]] std::optional<QUrl> url() const;

    // The key under which an owner remembers the entry's read state: the title, "&",
    // and the URL's fully encoded text (nothing after "&" without a URL). Nothing is
    // escaped, so keys compare exactly. Owners store these keys, so the recipe never
    // changes. The kept key when there is one, else made now.
    [[nodiscard]] QString stateKey() const;
    // Makes the state key and keeps it until the title or links change, so that the
    // thread filling the entry pays for it rather than the one reading it. Not safe
    // beside readers on other threads: call it before handing the entry over.
    void keepStateKey();
    // The state key, leaving none kept: the owner holds it from now on.
    [[nodiscard]] QString takeStateKey();

  private:
    // The feed codec sets contents without setContent's sharing and makes the state key.
    friend struct VellumFeedCodecAccess;

    QString m_identifier;
    QString m_title;
    QDateTime m_dateCreated;
    QDateTime m_dateUpdated;
    VellumContentPtr m_content;
    VellumContentPtr m_summary;
    QString m_copyright;
    std::vector<VellumCategoryPtr> m_categories;
    VellumLinkSet m_links;
    std::vector<VellumEnclosurePtr> m_enclosures;
    std::weak_ptr<VellumFeed> m_feed;
    State m_state = State::unread;
    // Null when none is kept: a key always holds at least "&".
    QString m_stateKey;
};

using VellumEntryPtr = std::shared_ptr<VellumEntry>;
