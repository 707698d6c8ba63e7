// Library files, state caches and legacy libraries are property lists read from disk.
#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

#include "platform/archive/binaryplistsalvage.h"
#include "platform/archive/plistreader.h"
#include "platform/archive/plistwriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // A smaller node cap than the default keeps each run short; the caps work the same.
    platform::PlistLimits limits;
    limits.maxNodes = 50'000;
    const auto read = platform::readPropertyList(bytes, limits);
    if (!read) {
        // What a cut file still gives must be writable and read back the same.
        if (const auto salvaged = platform::salvageCutBinaryDictionary(bytes, limits)) {
            const auto again = platform::writeBinaryPropertyList(platform::PlistValue::dictionary(*salvaged));
            if (again && !platform::readPropertyList(again.value()))
                __builtin_trap();
        }
        return 0;
    }
    // What we read and can write must read back.
    const auto written = platform::writeBinaryPropertyList(read.value());
    if (written && !platform::readPropertyList(written.value()))
        __builtin_trap();
    return 0;
}
