#pragma once

#include "model/feed.h"

// A separator line between entries of the library; it has an empty name.
class FeedSeparator : public Feed {
  public:
    FeedSeparator() : Feed(QString(), Kind::separator) {}
};

using FeedSeparatorPtr = std::shared_ptr<FeedSeparator>;
