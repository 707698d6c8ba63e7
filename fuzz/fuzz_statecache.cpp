// A subscription's state-cache file is read at every start; a file edited by hand or
// damaged must be refused, never crash. What is accepted must survive a write.
#include <cstddef>
#include <cstdint>

#include "model/statecachefile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto cache = statecachefile::decode(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (!cache)
        return 0;
    const auto bytes = statecachefile::encode(*cache);
    if (bytes && statecachefile::decode(*bytes) != cache)
        __builtin_trap();
    return 0;
}
