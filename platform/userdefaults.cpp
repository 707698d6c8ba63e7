/*
 * Keeps preferences as an in-memory map loaded once from an INI file, layered over a map of
 * registered defaults. Reads go through objectForKey, which prefers the stored value, unwraps
 * lists and retypes stored text to match the registered default; the typed getters convert from
 * that. Writes change only the map, mark it pending and queue one sync for the next event-loop
 * turn, which writes the whole map to the file.
 */
#include "platform/userdefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "platform/atomicfile.h"
#include "platform/console.h"
#include "platform/iniwriter.h"

namespace platform {

namespace {

// QSettings writes a list as comma-separated text, which loses its elements' types
// and cannot tell an empty list from no value; a map is written as a typed blob,
// so lists travel inside a one-key map.
const QString arrayTag = QStringLiteral("newsdrop.array");

bool isList(const QVariant& value) {
    const int type = value.metaType().id();
    return type == QMetaType::QVariantList || type == QMetaType::QStringList;
}

QVariant encodeForStore(const QVariant& value) {
    // A QStringList is wrapped as a QVariantList too, so it reads back as a list of strings rather
    // than as the QStringList type.
    if (isList(value))
        return QVariantMap{{arrayTag, QVariant(value.toList())}};
    return value;
}

QVariant decodeFromStore(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        // Only a map of exactly this one key is unwrapped; any other stored map comes back
        // unchanged.
        if (map.size() == 1 && map.contains(arrayTag))
            return map.value(arrayTag);
    }
    return value;
}

bool isNumber(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Numbers and the words QSettings writes for Booleans, as a double.
std::optional<double> numberFromText(const QString& text) {
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("true") || word == QLatin1String("yes"))
        return 1.0;
    if (word == QLatin1String("false") || word == QLatin1String("no"))
        return 0.0;
    bool ok = false;
    const double number = word.toDouble(&ok);
    // A non-finite result counts as no number, so the later conversion to an integer never sees
    // one.
    if (ok && std::isfinite(number))
        return number;
    return std::nullopt;
}

std::optional<double> asDouble(const QVariant& value) {
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    if (isNumber(value))
        return value.toDouble();
    if (value.metaType().id() == QMetaType::QString)
        return numberFromText(value.toString());
    return std::nullopt;
}

qint64 asInteger(const QVariant& value) {
    const int type = value.metaType().id();
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt)
        return value.toLongLong();
    if (type == QMetaType::QString) {
        // Whole numbers beyond a double's 53 bits must not pass through one.
        bool ok = false;
        const qint64 whole = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return whole;
    }
    const std::optional<double> number = asDouble(value);
    if (!number)
        return 0;
    constexpr double limit = 9.2e18; // inside qint64 on both sides
    // For example, "3.7" fails the whole-number parse, becomes 3.7 here and truncates to 3; "1e30"
    // clamps to 9.2e18.
    return static_cast<qint64>(std::clamp(*number, -limit, limit));
}

// A text that came back from the file gets the type of its registered default.
QVariant withRegisteredType(const QVariant& stored, const QVariant& registered) {
    // Only text is retyped, and only when a default is registered for the key; a stored map or
    // blob keeps its own type.
    if (stored.metaType().id() != QMetaType::QString || !registered.isValid())
        return stored;
    const int type = registered.metaType().id();
    if (type == QMetaType::Bool || isNumber(registered)) {
        if (const auto number = numberFromText(stored.toString())) {
            if (type == QMetaType::Bool)
                return QVariant(*number != 0);
            if (type == QMetaType::Double || type == QMetaType::Float)
                return QVariant(*number);
            // Integer defaults go through asInteger so long whole texts keep their precision;
            // "true" stored under an integer default gives 1.
            return QVariant(asInteger(stored));
        }
    }
    return stored;
}

} // namespace

UserDefaults::UserDefaults(const QString& filePath, QObject* parent)
    : QObject(parent), m_filePath(QFileInfo(filePath).absoluteFilePath()) {
    // QSettings only reads here: it never writes without changes of its own.
    const QSettings file(m_filePath, QSettings::IniFormat);
    // allKeys lists keys inside groups as "group/key", and those paths become the map's keys.
    for (const QString& key : file.allKeys())
        m_stored.insert(key, file.value(key));
}

UserDefaults::~UserDefaults() {
    (void)sync();
}

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                 QStringLiteral("/Newsdrop/Newsdrop.conf"));
    return defaults;
}

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariant UserDefaults::storedValue(const QString& key) const {
    return decodeFromStore(m_stored.value(key));
}

QVariant UserDefaults::objectForKey(const QString& key) const {
    // A stored key wins even when a default is registered; a key with neither gives an invalid
    // QVariant.
    if (m_stored.contains(key))
        return withRegisteredType(storedValue(key), m_registered.value(key));
    return m_registered.value(key);
}

bool UserDefaults::boolForKey(const QString& key) const {
    // Text such as "yes" or "1" reads as true, while text that is no number, a list or an absent
    // key reads as false.
    const std::optional<double> number = asDouble(objectForKey(key));
    return number && *number != 0;
}

qint64 UserDefaults::integerForKey(const QString& key) const {
    return asInteger(objectForKey(key));
}

double UserDefaults::doubleForKey(const QString& key) const {
    return asDouble(objectForKey(key)).value_or(0.0);
}

QString UserDefaults::stringForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    const int type = value.metaType().id();
    if (type == QMetaType::QString || type == QMetaType::Bool || isNumber(value))
        return value.toString();
    return {};
}

QByteArray UserDefaults::dataForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    return value.metaType().id() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QVariantList UserDefaults::arrayForKey(const QString& key) const {
    const QVariant value = objectForKey(key);
    return isList(value) ? value.toList() : QVariantList();
}

bool UserDefaults::hasStoredValue(const QString& key) const {
    return m_stored.contains(key);
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    // An invalid value means removal, so setValue(key, QVariant()) acts as removeObject.
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    m_stored.insert(key, encodeForStore(value));
    changed(key);
}

void UserDefaults::removeObject(const QString& key) {
    m_stored.remove(key);
    changed(key);
}

void UserDefaults::changed(const QString& key) {
    m_hasPendingChanges = true;
    // A new change re-arms the failure message, so the next failed write is printed again.
    m_isFailureReported = false;
    // Changes made in one go are written together, as QSettings did.
    if (!m_isWriteQueued) {
        m_isWriteQueued = true;
        // The queued call runs only from the event loop, so several changes in one turn lead to
        // one write; with `this` as context, it does not run once the store is gone.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_isWriteQueued = false;
                (void)sync();
            },
            Qt::QueuedConnection);
    }
    emit valueChanged(key);
}

QMetaObject::Connection UserDefaults::observe(const QString& key, const QObject* context,
                                              std::function<void()> callback) {
    // Every change of any key reaches this lambda, which filters by key; `context` ends the
    // connection when it is destroyed.
    return connect(this, &UserDefaults::valueChanged, context,
                   [key, callback = std::move(callback)](const QString& changed) {
                       if (changed == key)
                           callback();
                   });
}

Status UserDefaults::sync() {
    if (!m_hasPendingChanges)
        return {};
    // The parent folder is made first, so a first write on a fresh system has somewhere to go; the
    // whole map is written, not only the changed keys.
    Status written = QDir().mkpath(QFileInfo(m_filePath).absolutePath())
                         ? writeFileAtomically(m_filePath, iniFileBytes(m_stored))
                         : Status::failure(QStringLiteral("its folder cannot be made"));
    if (!written) {
        // std::exchange lets only the first failure after a change print; later retries, such as
        // the one in the destructor, stay quiet until changed() clears the flag.
        if (!std::exchange(m_isFailureReported, true))
            printLine(QStringLiteral("Could not write preferences to %1, error: %2")
                          .arg(m_filePath, written.error()));
        return written;
    }
    // Cleared only after a successful write, so a failed one is retried by the next sync, whether
    // queued by a change or called by the destructor.
    m_hasPendingChanges = false;
    return {};
}

QString UserDefaults::filePath() const {
    return m_filePath;
}

} // namespace platform
