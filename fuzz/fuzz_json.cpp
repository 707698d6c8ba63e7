// JSON Feed documents come from any server; the reader sees the decoded text.
#include "fuzzfeedreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzFeedReader(VellumFeedKind::json, data, size);
    return 0;
}
