#pragma once

#include <QObject>
#include <QVariantMap>
#include <functional>

#include "platform/status.h"

namespace platform {

// The user's preferences: an INI file (QSettings' format), with registered defaults
// layered over it in memory. A key never written reads as its registered default;
// a key neither written nor registered reads as 0, false, empty or absent.
//
// The typed reads convert what the INI file gives back (text such as "true" or
// "1") to the asked type, so values survive a restart with their meaning. Lists
// are written so their elements keep their types. Use from the main thread.
//
// The file is read once, when the store is made, and written whole through
// writeFileAtomically on the next turn of the event loop after a change (and by sync()
// and the destructor): a failed write leaves the file as it was, is printed, and keeps
// the changes for the next attempt.
class UserDefaults : public QObject {
    Q_OBJECT
  public:
    // A store in the INI file at `filePath`.
    explicit UserDefaults(const QString& filePath, QObject* parent = nullptr);
    ~UserDefaults() override;

    // The program's store: $XDG_CONFIG_HOME/Newsdrop/Newsdrop.conf.
    static UserDefaults& standard();

    // Adds to (or replaces keys of) the registered defaults; never writes the file.
    void registerDefaults(const QVariantMap& defaults);

    [[nodiscard]] QVariant objectForKey(const QString& key) const; // invalid when absent
    [[nodiscard]] bool boolForKey(const QString& key) const;
    [[nodiscard]] qint64 integerForKey(const QString& key) const;
    [[nodiscard]] double doubleForKey(const QString& key) const;
    [[nodiscard]] QString stringForKey(const QString& key) const; // null unless text or a number
    [[nodiscard]] QByteArray dataForKey(const QString& key) const;
    [[nodiscard]] QVariantList arrayForKey(const QString& key) const;

    // Whether the user's store itself holds `key`, registered defaults aside.
    [[nodiscard]] bool hasStoredValue(const QString& key) const;

    // Both emit valueChanged(key), also when the value stays the same.
    void setValue(const QString& key, const QVariant& value);
    void removeObject(const QString& key);

    // Calls `callback` after every change of `key` until `context` (required) is destroyed.
    QMetaObject::Connection observe(const QString& key, const QObject* context,
                                    std::function<void()> callback);

    // Writes pending changes to the file now (they are written on destruction anyway);
    // success when there were none. A failure is printed and the changes stay pending.
    Status sync();
    [[nodiscard]] QString filePath() const;

  signals:
    void valueChanged(const QString& key);

  private:
    [[nodiscard]] QVariant storedValue(const QString& key) const;
    void changed(const QString& key);

    QString m_filePath;
    QVariantMap m_stored; // as QSettings reads the file, with this process's changes
    QVariantMap m_registered;
    bool m_hasPendingChanges = false;
    bool m_isWriteQueued = false;
    // A failure is printed once per change: the retry at exit would print it again
    // after the program's last line.
    bool m_isFailureReported = false;
};

} // namespace platform
