#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <concepts>
#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace platform {

class KeyedArchivable;

// A moment as property lists store it: seconds since 2001-01-01 00:00:00 UTC.
struct PlistDate {
    double secondsSinceReferenceDate = 0;

    [[nodiscard]] static PlistDate fromDateTime(const QDateTime& dateTime);
    [[nodiscard]] QDateTime toDateTime() const;
    bool operator==(const PlistDate&) const = default;
};

// One value of a tree: nil, a number, text, bytes, a date, an array, a dictionary with
// text keys, or a reference. Property lists (`PlistValue`) and keyed archives
// (`ArchiveValue`) are the same tree apart from what their references are: a UID into
// the object table, or a decoded object. Immutable; arrays and dictionaries share their
// storage between copies, so copying a large tree is cheap. Reading a value as another
// type gives that type's empty value.
template <typename Reference> class ValueTree {
  public:
    using Array = std::vector<ValueTree>;
    using Dictionary = std::map<QString, ValueTree>;
    // The reference is a UID in a property list and an object in a keyed archive.
    enum class Type {
        Null,
        Boolean,
        Integer,
        Real,
        String,
        Data,
        Date,
        Array,
        Dictionary,
        Uid,
        Object = Uid
    };

    ValueTree() = default;
    [[nodiscard]] static ValueTree boolean(bool value) { return {Type::Boolean, value}; }
    [[nodiscard]] static ValueTree integer(qint64 value) { return {Type::Integer, value}; }
    [[nodiscard]] static ValueTree real(double value) { return {Type::Real, value}; }
    [[nodiscard]] static ValueTree string(QString value) { return {Type::String, std::move(value)}; }
    [[nodiscard]] static ValueTree data(QByteArray value) { return {Type::Data, std::move(value)}; }
    [[nodiscard]] static ValueTree date(PlistDate value) { return {Type::Date, value}; }
    [[nodiscard]] static ValueTree array(Array values) {
        return {Type::Array, std::make_shared<const Array>(std::move(values))};
    }
    [[nodiscard]] static ValueTree dictionary(Dictionary values) {
        return {Type::Dictionary, std::make_shared<const Dictionary>(std::move(values))};
    }
    [[nodiscard]] static ValueTree uid(quint64 value) requires std::same_as<Reference, quint64> {
        return {Type::Uid, value};
    }
    // A null pointer gives the null value.
    [[nodiscard]] static ValueTree object(std::shared_ptr<KeyedArchivable> value) requires
        std::same_as<Reference, std::shared_ptr<KeyedArchivable>> {
        if (!value)
            return {};
        return {Type::Object, std::move(value)};
    }

    [[nodiscard]] Type type() const { return m_type; }
    [[nodiscard]] bool isNull() const { return m_type == Type::Null; }
    [[nodiscard]] bool toBool() const { return m_type == Type::Boolean && std::get<bool>(m_storage); }
    [[nodiscard]] qint64 toInteger() const {
        return m_type == Type::Integer ? std::get<qint64>(m_storage) : 0;
    }
    [[nodiscard]] double toReal() const { return m_type == Type::Real ? std::get<double>(m_storage) : 0.0; }
    [[nodiscard]] PlistDate toDate() const {
        return m_type == Type::Date ? std::get<PlistDate>(m_storage) : PlistDate{};
    }
    [[nodiscard]] const QString& toString() const {
        return m_type == Type::String ? std::get<QString>(m_storage) : empty<QString>();
    }
    [[nodiscard]] const QByteArray& toData() const {
        return m_type == Type::Data ? std::get<QByteArray>(m_storage) : empty<QByteArray>();
    }
    [[nodiscard]] const Array& toArray() const {
        return m_type == Type::Array ? *std::get<std::shared_ptr<const Array>>(m_storage) : empty<Array>();
    }
    [[nodiscard]] const Dictionary& toDictionary() const {
        return m_type == Type::Dictionary ? *std::get<std::shared_ptr<const Dictionary>>(m_storage)
                                          : empty<Dictionary>();
    }
    [[nodiscard]] quint64 toUid() const requires std::same_as<Reference, quint64> {
        return m_type == Type::Uid ? std::get<quint64>(m_storage) : 0;
    }
    [[nodiscard]] std::shared_ptr<KeyedArchivable>
    toObject() const requires std::same_as<Reference, std::shared_ptr<KeyedArchivable>> {
        return m_type == Type::Object ? std::get<Reference>(m_storage) : nullptr;
    }
    // The object as T, or null when this is no object or an object of another class.
    template <typename T>
    [[nodiscard]] std::shared_ptr<T>
    objectAs() const requires std::same_as<Reference, std::shared_ptr<KeyedArchivable>> {
        return std::dynamic_pointer_cast<T>(toObject());
    }

    // The value under `key` of a dictionary; nullptr when absent or not a dictionary.
    [[nodiscard]] const ValueTree* find(const QString& key) const {
        if (m_type != Type::Dictionary)
            return nullptr;
        const auto& entries = toDictionary();
        auto it = entries.find(key);
        return it == entries.end() ? nullptr : &it->second;
    }

    // Containers compare by contents, objects by identity, everything else by value.
    bool operator==(const ValueTree& other) const {
        if (m_type != other.m_type)
            return false;
        switch (m_type) {
        case Type::Array:
            return toArray() == other.toArray();
        case Type::Dictionary:
            return toDictionary() == other.toDictionary();
        default:
            return m_storage == other.m_storage;
        }
    }

  private:
    using Storage = std::variant<std::monostate, bool, qint64, double, QString, QByteArray, PlistDate,
                                 std::shared_ptr<const Array>, std::shared_ptr<const Dictionary>, Reference>;
    ValueTree(Type type, Storage storage) : m_type(type), m_storage(std::move(storage)) {}

    template <typename T> static const T& empty() {
        static const T value{};
        return value;
    }

    Type m_type = Type::Null;
    Storage m_storage;
};

} // namespace platform
