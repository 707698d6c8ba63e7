#pragma once

#include "platform/archive/valuetree.h"

namespace platform {

// One property-list value; its references are UIDs.
using PlistValue = ValueTree<quint64>;
using PlistArray = PlistValue::Array;
using PlistDictionary = PlistValue::Dictionary;

[[nodiscard]] const char* plistTypeName(PlistValue::Type type);

} // namespace platform
