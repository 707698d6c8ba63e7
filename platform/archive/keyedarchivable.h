#pragma once

#include <QStringList>

namespace platform {

class KeyedArchiver;

// An object that a keyed archive can hold. It names its class as the archive records
// it and writes its fields by key; reading it back is the job of the decode function
// registered under that class name (KeyedArchiveClasses).
class KeyedArchivable {
  public:
    virtual ~KeyedArchivable() = default;

    // The recorded class name first, then the names of its superclasses; the writer
    // adds "NSObject" at the end.
    [[nodiscard]] virtual QStringList archiveClassNames() const = 0;
    virtual void encodeWithArchiver(KeyedArchiver& archiver) const = 0;
};

} // namespace platform
