#pragma once

#include <QHash>
#include <QString>
#include <vector>

#include "model/feeditemarticle.h"

// The feeds browser's search: does an article title contain the text, regardless of
// case and accents? Both sides are compared in a folded form (compatibility
// decomposition, marks dropped, case folded), never as a pattern. Folded titles are
// kept between keystrokes; forget() drops them when a search ends.
class ArticleTitleSearch {
  public:
    // `text` in the form in which titles are compared: "Café" and "CAFE" both give "cafe",
    // a ligature gives its letters, "ß" gives "ss".
    [[nodiscard]] static QString folded(const QString& text);

    // The articles whose entry title contains `text`, in the order given.
    [[nodiscard]] std::vector<FeedItemArticlePtr> matching(const std::vector<FeedItemArticlePtr>& articles,
                                                           const QString& text);
    void forget() { m_foldedTitles.clear(); }

  private:
    QHash<QString, QString> m_foldedTitles;
};
