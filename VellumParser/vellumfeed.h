#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "VellumParser/vellumcategory.h"
#include "VellumParser/vellumentry.h"
#include "VellumParser/vellumfeedkind.h"
#include "VellumParser/vellumlink.h"

// One parsed feed. Always held by std::shared_ptr: its entries refer back to it weakly.
// Carries no locks: one thread fills it, then hands it over as a whole.
class VellumFeed {
  public:
    explicit VellumFeed(VellumFeedKind kind);
    // Copies carry every field, the entries as shared pointers. A refresh copies the
    // whole feed into a working copy and back, so a field added here moves with it.
    VellumFeed(const VellumFeed&) = default;
    VellumFeed& operator=(const VellumFeed&) = default;
    VellumFeed(VellumFeed&&) = default;
    VellumFeed& operator=(VellumFeed&&) = default;
    ~VellumFeed() = default;

    [[nodiscard]] VellumFeedKind kind() const { return m_kind; }
    [[nodiscard]] const QString& identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }
    [[nodiscard]] const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    [[nodiscard]] const QString& subtitle() const { return m_subtitle; }
    void setSubtitle(const QString& subtitle) { m_subtitle = subtitle; }

    [[nodiscard]] const std::vector<VellumEntryPtr>& entries() const { return m_entries; }
    std::vector<VellumEntryPtr>& entries() { return m_entries; }
    void setEntries(std::vector<VellumEntryPtr> entries) { m_entries = std::move(entries); }

    // Duplicates allowed, in document order.
    [[nodiscard]] const std::vector<VellumLinkPtr>& links() const { return m_links; }
    std::vector<VellumLinkPtr>& links() { return m_links; }

    [[nodiscard]] const QString& languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString& code) { m_languageCode = code; }
    [[nodiscard]] const QString& copyright() const { return m_copyright; }
    void setCopyright(const QString& copyright) { m_copyright = copyright; }
    [[nodiscard]] const QDateTime& datePublished() const { return m_datePublished; }
    void setDatePublished(const QDateTime& date) { m_datePublished = date; }
    [[nodiscard]] const QDateTime& dateUpdated() const { return m_dateUpdated; }
    void setDateUpdated(const QDateTime& date) { m_dateUpdated = date; }

    [[nodiscard]] const std::vector<VellumCategoryPtr>& categories() const { return m_categories; }
    std::vector<VellumCategoryPtr>& categories() { return m_categories; }

    [[nodiscard]] const QString& version() const { return m_version; }
    void setVersion(const QString& version) { m_version = version; }
    [[nodiscard]] const std::optional<QByteArray>& data() const { return m_data; }
    void setData(std::optional<QByteArray> data) { m_data = std::move(data); }
    // For an owner that keeps the text itself: the feed holds it no longer.
    [[nodiscard]] std::optional<QByteArray> takeData() { return std::exchange(m_data, std::nullopt); }

    // The first alternate link's URL, else the first link's.
    [[nodiscard]] std::optional<QUrl> url() const;

  private:
    VellumFeedKind m_kind;
    QString m_identifier;
    QString m_title;
    QString m_subtitle;
    std::vector<VellumEntryPtr> m_entries;
    std::vector<VellumLinkPtr> m_links;
    QString m_languageCode = QStringLiteral("en-US");
    QString m_copyright;
    QDateTime m_datePublished;
    QDateTime m_dateUpdated;
    std::vector<VellumCategoryPtr> m_categories;
    QString m_version;
    std::optional<QByteArray> m_data;
};

using VellumFeedPtr = std::shared_ptr<VellumFeed>;
