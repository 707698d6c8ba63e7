#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <variant>
#include <vector>

#include "platform/archive/plistvalue.h"

namespace platform {

class KeyedArchivable;
class ArchiveValue;
using ArchiveArray = std::vector<ArchiveValue>;
using ArchiveDictionary = std::map<QString, ArchiveValue>;

// One value of a keyed archive: nil, a number, text, bytes, a date, an array, a
// dictionary with text keys, or an object of a registered class. Immutable; arrays
// and dictionaries share their storage between copies.
class ArchiveValue {
  public:
    enum class Type { Null, Boolean, Integer, Real, String, Data, Date, Array, Dictionary, Object };

    ArchiveValue() = default;
    [[nodiscard]] static ArchiveValue boolean(bool value);
    [[nodiscard]] static ArchiveValue integer(qint64 value);
    [[nodiscard]] static ArchiveValue real(double value);
    [[nodiscard]] static ArchiveValue string(QString value);
    [[nodiscard]] static ArchiveValue data(QByteArray value);
    [[nodiscard]] static ArchiveValue date(PlistDate value);
    [[nodiscard]] static ArchiveValue array(ArchiveArray values);
    [[nodiscard]] static ArchiveValue dictionary(ArchiveDictionary values);
    // A null pointer gives the null value.
    [[nodiscard]] static ArchiveValue object(std::shared_ptr<KeyedArchivable> value);

    [[nodiscard]] Type type() const { return m_type; }
    [[nodiscard]] bool isNull() const { return m_type == Type::Null; }
    [[nodiscard]] bool toBool() const;
    [[nodiscard]] qint64 toInteger() const;
    [[nodiscard]] double toReal() const;
    [[nodiscard]] const QString& toString() const;
    [[nodiscard]] const QByteArray& toData() const;
    [[nodiscard]] PlistDate toDate() const;
    [[nodiscard]] const ArchiveArray& toArray() const;
    [[nodiscard]] const ArchiveDictionary& toDictionary() const;
    [[nodiscard]] std::shared_ptr<KeyedArchivable> toObject() const;

    // The object as T, or null when this is no object or an object of another class.
    template <typename T> [[nodiscard]] std::shared_ptr<T> objectAs() const {
        return std::dynamic_pointer_cast<T>(toObject());
    }

    // The value under `key` of a dictionary; nullptr when absent or not a dictionary.
    [[nodiscard]] const ArchiveValue* find(const QString& key) const;

    // Objects compare by identity, everything else by value.
    bool operator==(const ArchiveValue& other) const;

  private:
    using Storage = std::variant<std::monostate, bool, qint64, double, QString, QByteArray, PlistDate,
                                 std::shared_ptr<const ArchiveArray>,
                                 std::shared_ptr<const ArchiveDictionary>, std::shared_ptr<KeyedArchivable>>;
    ArchiveValue(Type type, Storage storage) : m_type(type), m_storage(std::move(storage)) {}

    Type m_type = Type::Null;
    Storage m_storage;
};

} // namespace platform
