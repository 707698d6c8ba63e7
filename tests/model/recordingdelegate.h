/*
 * A FeedItemDelegate that stores each callback's arguments in a public vector per kind, in arrival
 * order, so a test can inspect them afterwards. reportCount adds the four vectors together; for
 * example, one finish and one image give 2.
 */
#pragma once

#include <QString>
#include <vector>

#include "model/feeditem.h"
#include "model/feeditemdelegate.h"

// Records every report a subscription sends.
class RecordingDelegate : public FeedItemDelegate {
  public:
    struct Finished {
        FeedItemPtr item;
        std::vector<FeedItemArticlePtr> newArticles;
    };
    struct Failed {
        FeedItemPtr item;
        // Stored as given, so a failure reported without a value stays empty here.
        std::optional<FeedItemFailure> error;
    };
    struct Discovered {
        FeedItemPtr item;
        std::vector<FeedItemPtr> feedItems;
    };

    void feedItemDidFinishParsing(const FeedItemPtr& item,
                                  const std::vector<FeedItemArticlePtr>& newArticles) override {
        finished.push_back({item, newArticles});
    }
    void feedItemDidDiscoverFeedItems(const FeedItemPtr& item,
                                      const std::vector<FeedItemPtr>& feedItems) override {
        discovered.push_back({item, feedItems});
    }
    void feedItemDidFail(const FeedItemPtr& item, const std::optional<FeedItemFailure>& error) override {
        failed.push_back({item, error});
    }
    void feedItemHasImageData(const FeedItemPtr& item) override { images.push_back(item); }

    // Counts every kind of report, so a test can assert that nothing arrived at all.
    [[nodiscard]] size_t reportCount() const {
        return finished.size() + failed.size() + discovered.size() + images.size();
    }

    std::vector<Finished> finished;
    std::vector<Failed> failed;
    std::vector<Discovered> discovered;
    std::vector<FeedItemPtr> images;
};
