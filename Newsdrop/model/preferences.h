#pragma once

#include <QMap>
#include <QStringList>
#include <QVariantMap>

#include "model/colorarchive.h"

namespace platform {
class UserDefaults;
}

// The defaults that come from the desktop (fonts, voices, colours). The model has no
// GUI, so the application fills these in; the values here serve tests and tools.
struct PlatformPreferenceDefaults {
    double systemFontSize = 13;
    double menuFontSize = 14;
    qint64 defaultVoiceIndex = 0;
    RgbaColor readArticleColor{142.0 / 255, 142.0 / 255, 147.0 / 255, 1};
    RgbaColor unreadArticleColor{0, 0, 0, 1};
};

namespace model {

// The position of `defaultVoice` in `voices`; 0 when it is not there.
[[nodiscard]] qint64 defaultVoiceIndex(const QStringList& voices, const QString& defaultVoice);

// The fifty registered keys with their defaults. A colour that cannot be archived
// leaves its key out.
[[nodiscard]] QVariantMap defaultPreferences(const PlatformPreferenceDefaults& platformDefaults);

// Registers the defaults with `defaults` (in memory only), then carries former key
// names over. Returns the registered values: the initial values bound controls
// revert to. First step of every start.
QVariantMap registerDefaultPreferences(platform::UserDefaults& defaults,
                                       const PlatformPreferenceDefaults& platformDefaults = {});

// Former key name to current name.
[[nodiscard]] QMap<QString, QString> formerPreferenceKeys();

// Copies the value stored under each former key to its current key while the current
// key holds no stored value of its own, so the user's later choice is kept.
void migrateFormerPreferenceKeys(platform::UserDefaults& defaults, const QMap<QString, QString>& formerKeys);

} // namespace model
