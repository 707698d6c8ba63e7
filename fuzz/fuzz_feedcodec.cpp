// A feed's cached form is read at every start: damaged or forged bytes give no feed,
// never a crash or an allocation out of proportion. Decode accepts only what encode
// writes, so a feed it gives back encodes to the very bytes it came from.
#include <cstddef>
#include <cstdint>

#include "VellumParser/vellumfeedcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const VellumFeedPtr feed = vellumfeedcodec::decode(bytes);
    if (!feed)
        return 0;
    for (const auto& entry : feed->entries()) {
        if (entry->feed() != feed || entry->stateKey().isNull())
            __builtin_trap();
        (void)entry->key();
        if (entry->content())
            (void)entry->content()->content();
    }
    const auto again = vellumfeedcodec::encode(*feed);
    if (!again || QByteArrayView(*again) != bytes)
        __builtin_trap();
    const VellumFeedPtr second = vellumfeedcodec::decode(*again);
    if (!second || vellumfeedcodec::encode(*second) != again)
        __builtin_trap();
    return 0;
}
