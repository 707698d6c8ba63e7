#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

namespace platform {

class KeyedArchivable;
class KeyedUnarchiver;

// The classes a keyed unarchiver can build, by recorded class name. Callers fill one
// with their own classes and hand it to KeyedUnarchiver; the collection, text, data
// and date classes of the archive format are built in and need no entry.
class KeyedArchiveClasses {
  public:
    // Builds the object from the record the unarchiver is positioned on; a null result
    // means the record gives no object (it decodes as nil).
    using DecodeFunction = std::function<std::shared_ptr<KeyedArchivable>(KeyedUnarchiver&)>;

    struct Entry {
        QString className;
        QStringList superclassNames;
        DecodeFunction decode;
    };

    // `superclassNames` let an allow-list name a base class ("Feed") for its subclasses.
    void add(const QString& className, QStringList superclassNames, DecodeFunction decode);
    // Reads records whose class is recorded as `archivedName` as `className`, e.g. a
    // name without module prefix.
    void addAlias(const QString& archivedName, const QString& className);

    // The entry for a recorded class name or one of its aliases; nullptr when unknown.
    [[nodiscard]] const Entry* find(const QString& archivedName) const;

  private:
    std::map<QString, Entry> m_entries;
    std::map<QString, QString> m_aliases;
};

} // namespace platform
