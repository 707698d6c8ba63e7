#pragma once

#include <QString>

#include "VellumParser/vellumenclosure.h"
#include "model/feed.h"
#include "model/feeditemarticle.h"

// The windows the actions bring up. The program shows its own (StoryboardWindows);
// tests record what would have come up.
class ActionWindows {
  public:
    virtual ~ActionWindows() = default;
    // The feeds browser, with `selection` chosen (null: nothing).
    virtual void showFeedsBrowser(const FeedPtr& selection) = 0;
    virtual void showArticleWindow(const FeedItemArticlePtr& article) = 0;
    virtual void showEnclosure(const VellumEnclosurePtr& enclosure, const QString& title) = 0;
};
