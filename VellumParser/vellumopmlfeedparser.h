#pragma once

#include "VellumParser/vellumfeedparser.h"

// There is no OPML reader in the feed library: a parse reports emptyString for an
// empty text and invalidFeed otherwise, and leaves the feed as it was.
class VellumOPMLFeedParser : public VellumFeedParser {
  public:
    using VellumFeedParser::VellumFeedParser;
};
