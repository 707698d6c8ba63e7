// A subscription's state-cache file is read at every start; a file edited by hand or
// damaged gives what can be read of it, never a crash. What is read must survive a write.
#include <cstddef>
#include <cstdint>

#include "model/statecachefile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read = statecachefile::decode(QByteArrayView(data, static_cast<qsizetype>(size)));
    const auto bytes = statecachefile::encode(read.cache);
    if (!bytes)
        return 0;
    const auto again = statecachefile::decode(*bytes);
    if (!again.complete || again.cache != read.cache)
        __builtin_trap();
    return 0;
}
