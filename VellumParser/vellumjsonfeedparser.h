#pragma once

#include "VellumParser/vellumfeedparser.h"

// Reads JSON Feed documents with simdjson. Keys of other types than the format's
// are ignored, as are the keys this reader does not use.
class VellumJSONFeedParser : public VellumFeedParser {
  public:
    using VellumFeedParser::VellumFeedParser;

    void parse(Completion completion) override;
};
