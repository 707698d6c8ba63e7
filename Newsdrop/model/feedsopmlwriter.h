#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <functional>
#include <utility>
#include <vector>

#include "model/feed.h"

// Writes library entries to an OPML 1.0 file, with the groups as nested outlines
// or dissolved so that every subscription stands at the top. The text is built in
// memory and replaces the file in one atomic write. Main thread: it reads the
// subscriptions' sessions.
class FeedsOPMLWriter {
  public:
    using Attributes = std::vector<std::pair<QString, QString>>;

    // `now` gives the moment written as the file's creation date.
    explicit FeedsOPMLWriter(std::function<QDateTime()> now = &QDateTime::currentDateTime);

    // Writes `feeds` to the local file `url`; a failure is printed, leaves an
    // existing file as it was and gives false.
    bool writeFeeds(const std::vector<FeedPtr>& feeds, const QUrl& url, bool keepGroups) const;

    // The whole document as writeFeeds writes it, titled `title`.
    [[nodiscard]] QString document(const std::vector<FeedPtr>& feeds, const QString& title,
                                   bool keepGroups) const;

    // Appends the outline lines of `feeds`; separators write nothing.
    void writeOutlines(const std::vector<FeedPtr>& feeds, QString& text, bool keepGroups) const;

    // "<name attr="value" ... >" plus a line feed, or " />" when self-closing: a
    // space follows the name and every attribute, and another precedes the bracket.
    [[nodiscard]] static QString openingTag(const QString& name, const Attributes& attributes,
                                            bool selfClosing);

    // The text as it may stand in an attribute value or element content: the four
    // markup characters as entities, tab, line feed and carriage return as character
    // references (a reader would turn them into spaces), and the characters that
    // XML 1.0 forbids dropped, so the file stays well-formed whatever a name holds.
    [[nodiscard]] static QString escaped(const QString& text);

  private:
    std::function<QDateTime()> m_now;
};
