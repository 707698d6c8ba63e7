#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace platform {

// A moment as property lists store it: seconds since 2001-01-01 00:00:00 UTC.
struct PlistDate {
    double secondsSinceReferenceDate = 0;

    [[nodiscard]] static PlistDate fromDateTime(const QDateTime& dateTime);
    [[nodiscard]] QDateTime toDateTime() const;
    bool operator==(const PlistDate&) const = default;
};

class PlistValue;
using PlistArray = std::vector<PlistValue>;
using PlistDictionary = std::map<QString, PlistValue>;

// One property-list value. Immutable; arrays and dictionaries share their storage
// between copies, so copying a large tree is cheap. Reading a value as another type
// gives that type's empty value.
class PlistValue {
  public:
    enum class Type { Null, Boolean, Integer, Real, String, Data, Date, Array, Dictionary, Uid };

    PlistValue() = default;
    [[nodiscard]] static PlistValue boolean(bool value);
    [[nodiscard]] static PlistValue integer(qint64 value);
    [[nodiscard]] static PlistValue real(double value);
    [[nodiscard]] static PlistValue string(QString value);
    [[nodiscard]] static PlistValue data(QByteArray value);
    [[nodiscard]] static PlistValue date(PlistDate value);
    [[nodiscard]] static PlistValue uid(quint64 value);
    [[nodiscard]] static PlistValue array(PlistArray values);
    [[nodiscard]] static PlistValue dictionary(PlistDictionary values);

    [[nodiscard]] Type type() const { return m_type; }
    [[nodiscard]] bool isNull() const { return m_type == Type::Null; }
    [[nodiscard]] bool toBool() const;
    [[nodiscard]] qint64 toInteger() const;
    [[nodiscard]] double toReal() const;
    [[nodiscard]] const QString& toString() const;
    [[nodiscard]] const QByteArray& toData() const;
    [[nodiscard]] PlistDate toDate() const;
    [[nodiscard]] quint64 toUid() const;
    [[nodiscard]] const PlistArray& toArray() const;
    [[nodiscard]] const PlistDictionary& toDictionary() const;

    // The value under `key` of a dictionary; nullptr when absent or not a dictionary.
    [[nodiscard]] const PlistValue* find(const QString& key) const;

    bool operator==(const PlistValue& other) const;

  private:
    using Storage =
        std::variant<std::monostate, bool, qint64, double, QString, QByteArray, PlistDate, quint64,
                     std::shared_ptr<const PlistArray>, std::shared_ptr<const PlistDictionary>>;
    PlistValue(Type type, Storage storage) : m_type(type), m_storage(std::move(storage)) {}

    Type m_type = Type::Null;
    Storage m_storage;
};

[[nodiscard]] const char* plistTypeName(PlistValue::Type type);

} // namespace platform
