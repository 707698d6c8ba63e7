// "Saved Articles.newsdrop" is read at every start; a damaged or foreign archive must
// be refused or read, never crash, and what is read must survive a write.
#include <cstddef>
#include <cstdint>

#include "model/articlearchive.h"
#include "model/inertfeedsession.h"
#include "platform/archive/keyedarchiver.h"
#include "platform/archive/keyedunarchiver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto classes = articlearchive::savedArticlesClasses(InertFeedSession::factory());
    const auto root =
        platform::KeyedUnarchiver::unarchive(QByteArrayView(data, static_cast<qsizetype>(size)), classes,
                                             articlearchive::savedArticlesRootClasses());
    if (!root || root.value().type() != platform::ArchiveValue::Type::Array)
        return 0;
    const auto written = platform::KeyedArchiver::archive(root.value());
    if (written && !platform::KeyedUnarchiver::unarchive(written.value(), classes,
                                                         articlearchive::savedArticlesRootClasses()))
        __builtin_trap();
    return 0;
}
