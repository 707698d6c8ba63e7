/*
 * Builds a registered default for each preference from fixed values plus platform-supplied ones,
 * registers them, then copies values from former keys to their current names.
 * registerDefaultPreferences does both steps in that order and returns the map it registered.
 * defaultPreferences alone only builds the map, without touching the store.
 */
#include "model/preferences.h"

#include "model/preferencekeys.h"
#include "platform/userdefaults.h"

// Gives the position of defaultVoice in voices, or 0 when it is missing. For example, voices
// {"A","B","C"} with "B" gives 1, and with "D" gives 0. With duplicates, the first match wins.
qint64 model::defaultVoiceIndex(const QStringList& voices, const QString& defaultVoice) {
    const qsizetype index = voices.indexOf(defaultVoice);
    return index < 0 ? 0 : static_cast<qint64>(index);
}

QVariantMap model::defaultPreferences(const PlatformPreferenceDefaults& platformDefaults) {
    namespace k = preferencekeys;
    QVariantMap values;
    // flag inserts bool variants and integer inserts qint64 variants, so each key's stored type is
    // set by its helper, not by the literal passed in.
    const auto flag = [&values](const QString& key, bool value) { values.insert(key, value); };
    const auto integer = [&values](const QString& key, qint64 value) { values.insert(key, value); };
    // Inserts only colours that archive; when colorarchive::archive yields none, the key gets no
    // default at all.
    const auto color = [&values](const QString& key, const RgbaColor& value) {
        if (const auto bytes = colorarchive::archive(value))
            values.insert(key, *bytes);
    };

    flag(k::launchOnLogin, false);
    flag(k::isDefaultReader, false);
    integer(k::articlesOpensSelectedIndex, 0);
    flag(k::useVisualNotifications, false);
    flag(k::useSpeechNotifications, false);
    integer(k::speechVoiceIndex, platformDefaults.defaultVoiceIndex);
    flag(k::notifyOnNewArticles, true);
    flag(k::notifyOnOtherError, false);
    flag(k::notifyOnAttention, true);
    flag(k::notifyOnAuthenticationRequest, false);
    flag(k::useLegacyMenuIcon, false);
    flag(k::showUnreadArticlesInMenu, true);
    flag(k::showUnreadArticlesInFeeds, true);
    flag(k::showUnreadArticlesInGroups, true);
    flag(k::showUpdateAll, true);
    flag(k::showMarkAllRead, true);
    flag(k::showMarkAllUnread, false);
    flag(k::showOpenAllUnread, true);
    flag(k::warnWhenOpeningArticles, true);
    flag(k::showFeedsBrowser, true);
    flag(k::markMenuItems, true);
    flag(k::markMenuItemsWhenRead, false);
    flag(k::useShortArticleNames, false);
    flag(k::allowFeedArticlePreview, true);
    flag(k::allowCustomColorForReadArticles, false);
    flag(k::allowCustomColorForUnreadArticles, false);
    flag(k::allowCustomTextSizeForArticles, false);
    color(k::customColorForReadArticles, platformDefaults.readArticleColor);
    color(k::customColorForUnreadArticles, platformDefaults.unreadArticleColor);
    // The font sizes go in as the platform values are, without a helper, so their variant type is
    // whatever PlatformPreferenceDefaults holds.
    values.insert(k::customTextSizeForArticles, platformDefaults.systemFontSize);
    flag(k::allowBoldTextForUnreadArticles, false);
    flag(k::useCustomFontSizeForPreview, false);
    values.insert(k::customFontSizeForPreview, platformDefaults.menuFontSize);
    integer(k::lastSelectedPrefsPanel, 0);
    flag(k::addedDefaultFeed, false);
    flag(k::askedSetAsDefaultFeedReader, false);
    values.insert(k::previousFeedReader, QString());
    flag(k::isFrstLaunch, true);
    flag(k::savedFeedsUpdateState, true);
    flag(k::hideFBOnStartup, false);
    flag(k::allowFBOpenFeed, true);
    flag(k::allowFBOpenArticles, true);
    flag(k::showBadgeInDock, true);
    flag(k::hideInDock, false);
    flag(k::showTodayCollectionInMenu, true);
    flag(k::showTodayCollectionInFeedsBrowser, true);
    flag(k::showUnreadCollectionInMenu, true);
    flag(k::showUnreadCollectionInFeedsBrowser, true);
    flag(k::showSavedArticlesCollectionInMenu, true);
    flag(k::showSavedArticlesCollectionInFeedsBrowser, true);
    return values;
}

QVariantMap model::registerDefaultPreferences(platform::UserDefaults& defaults,
                                              const PlatformPreferenceDefaults& platformDefaults) {
    QVariantMap values = model::defaultPreferences(platformDefaults);
    defaults.registerDefaults(values);
    // Migration runs after registration and tests hasStoredValue for both keys, so registering a
    // default cannot make a key count as already set.
    model::migrateFormerPreferenceKeys(defaults, model::formerPreferenceKeys());
    return values;
}

QMap<QString, QString> model::formerPreferenceKeys() {
    // Maps each former key to its current key: a stored openInWebBrowser value is copied to
    // allowFBOpenAllUnread.
    return {{preferencekeys::openInWebBrowser, preferencekeys::allowFBOpenAllUnread}};
}

void model::migrateFormerPreferenceKeys(platform::UserDefaults& defaults,
                                        const QMap<QString, QString>& formerKeys) {
    for (auto it = formerKeys.cbegin(); it != formerKeys.cend(); ++it) {
        // Copies only when the former key is stored and the current one is not. A value the user
        // already set under the new key therefore wins, and a second run changes nothing. The
        // former key is never removed.
        if (!defaults.hasStoredValue(it.key()) || defaults.hasStoredValue(it.value()))
            continue;
        defaults.setValue(it.value(), defaults.objectForKey(it.key()));
    }
}
