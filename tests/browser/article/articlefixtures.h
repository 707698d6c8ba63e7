/*
 * Builds a standalone FeedItemArticle for tests whose title doubles as its identifier, with a link
 * only when one is given and no owning feed item.
 */
#pragma once

#include <QString>
#include <QUrl>

#include "model/feeditemarticle.h"

// An article of no subscription, identified by its title.
inline FeedItemArticlePtr makeArticle(const QString& title = QStringLiteral("Title"),
                                      const QString& link = {},
                                      VellumContent::MIMEType type = VellumContent::MIMEType::raw,
                                      const QString& content = QStringLiteral("<p>Body</p>")) {
    auto entry = std::make_shared<VellumEntry>();
    entry->setTitle(title);
    entry->setIdentifier(title);
    if (!link.isEmpty()) {
        auto entryLink = std::make_shared<VellumLink>();
        entryLink->setUrl(QUrl(link));
        entry->insertLink(entryLink);
    }
    // Only a null QString skips content; an empty but non-null string still sets empty content.
    if (!content.isNull())
        entry->setContent(std::make_shared<VellumContent>(type, content));
    return std::make_shared<FeedItemArticle>(entry, std::weak_ptr<FeedItem>());
}
