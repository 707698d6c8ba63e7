/*
 * Archives a separator under the separator and feed class names and writes no fields of its own.
 */
#include "model/feedseparator.h"

#include "model/feedarchiving.h"

QStringList FeedSeparator::archiveClassNames() const {
    return {feedarchive::separatorClass, feedarchive::feedClass};
}

void FeedSeparator::encodeWithArchiver(platform::KeyedArchiver&) const {}
