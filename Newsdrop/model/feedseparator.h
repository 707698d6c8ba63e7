#pragma once

#include "model/feed.h"

// A separator line between entries of the library; it has an empty name. It archives
// as an empty record and reads back from any record.
class FeedSeparator : public Feed {
  public:
    FeedSeparator() : Feed(QString(), Kind::separator) {}

    [[nodiscard]] QStringList archiveClassNames() const override;
    void encodeWithArchiver(platform::KeyedArchiver& archiver) const override;
};

using FeedSeparatorPtr = std::shared_ptr<FeedSeparator>;
