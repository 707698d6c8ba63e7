#pragma once

#include <memory>

#include "platform/archive/valuetree.h"

namespace platform {

class KeyedArchivable;

// One value of a keyed archive; its references are objects of registered classes.
using ArchiveValue = ValueTree<std::shared_ptr<KeyedArchivable>>;
using ArchiveArray = ArchiveValue::Array;
using ArchiveDictionary = ArchiveValue::Dictionary;

} // namespace platform
