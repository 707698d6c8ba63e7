#pragma once

#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/opmloutline.h"
#include "platform/status.h"

// Reads OPML documents into a tree of OPMLOutline records: every outline in the
// "body" that names a feed becomes a subscription, every other one a group, and
// each lands in the group whose outline encloses it. Several documents add to the
// same tree, in order. Touches no Qt object, so it may run on any thread (one at a
// time).
class OPMLTreeBuilder {
  public:
    // Turns an outline's "xmlUrl" text into the subscription's address; none skips
    // the outline as if it had no "xmlUrl".
    using FeedURLFilter = std::function<std::optional<QUrl>(const QString&)>;

    explicit OPMLTreeBuilder(FeedURLFilter feedURLFilter);

    // Adds the outlines of one document. Fails with the parser's description of the
    // error when the text is not well-formed XML, and then adds nothing. External
    // entities, DTDs and the network are never touched.
    platform::Status addDocument(QByteArrayView document);

    // The top-level entries so far, in document order; the builder is empty after.
    [[nodiscard]] std::vector<std::unique_ptr<OPMLOutline>> takeEntries();

  private:
    struct Attribute {
        QString name;
        QString value;
    };
    friend struct OPMLSaxCallbacks;

    void startElement(const QString& name, const std::vector<Attribute>& attributes);
    void endElement(const QString& name);
    OPMLOutline* currentGroup() { return m_currentFeedGroup ? m_currentFeedGroup : &m_container; }

    FeedURLFilter m_feedURLFilter;
    OPMLOutline m_container;
    bool m_isInsideBodyElement = false;
    std::vector<bool> m_isAddingToChildFeedGroup; // one per open outline: did it open a group?
    OPMLOutline* m_currentFeedGroup = nullptr;    // none: the container
};
