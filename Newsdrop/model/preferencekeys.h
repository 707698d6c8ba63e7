/*
 * Holds each preference key once as a QString constant, so code that reads, registers or migrates
 * a preference names it through this namespace. model::defaultPreferences registers a default for
 * every key of the first block, except that the two custom colours get one only when their archive
 * succeeds.
 */
#pragma once

#include <QString>

// The preference keys, written exactly as the user-defaults database stores them.
namespace preferencekeys {

inline const QString launchOnLogin = QStringLiteral("launchOnLogin");
inline const QString isDefaultReader = QStringLiteral("isDefaultReader");
inline const QString articlesOpensSelectedIndex = QStringLiteral("articlesOpensSelectedIndex");
inline const QString useVisualNotifications = QStringLiteral("useVisualNotifications");
inline const QString useSpeechNotifications = QStringLiteral("useSpeechNotifications");
// Its registered default comes from the platform's default voice index. model::defaultVoiceIndex
// gives this as the voice's position in the list, or 0 when the voice is absent.
inline const QString speechVoiceIndex = QStringLiteral("speechVoiceIndex");
inline const QString notifyOnNewArticles = QStringLiteral("notifyOnNewArticles");
inline const QString notifyOnOtherError = QStringLiteral("notifyOnOtherError");
inline const QString notifyOnAttention = QStringLiteral("notifyOnAttention");
inline const QString notifyOnAuthenticationRequest = QStringLiteral("notifyOnAuthenticationRequest");
inline const QString useLegacyMenuIcon = QStringLiteral("useLegacyMenuIcon");
inline const QString showUnreadArticlesInMenu = QStringLiteral("showUnreadArticlesInMenu");
inline const QString showUnreadArticlesInFeeds = QStringLiteral("showUnreadArticlesInFeeds");
inline const QString showUnreadArticlesInGroups = QStringLiteral("showUnreadArticlesInGroups");
inline const QString showUpdateAll = QStringLiteral("showUpdateAll");
inline const QString showMarkAllRead = QStringLiteral("showMarkAllRead");
inline const QString showMarkAllUnread = QStringLiteral("showMarkAllUnread");
inline const QString showOpenAllUnread = QStringLiteral("showOpenAllUnread");
inline const QString warnWhenOpeningArticles = QStringLiteral("warnWhenOpeningArticles");
inline const QString showFeedsBrowser = QStringLiteral("showFeedsBrowser");
inline const QString markMenuItems = QStringLiteral("markMenuItems");
inline const QString markMenuItemsWhenRead = QStringLiteral("markMenuItemsWhenRead");
inline const QString useShortArticleNames = QStringLiteral("useShortArticleNames");
inline const QString allowFeedArticlePreview = QStringLiteral("allowFeedArticlePreview");
inline const QString allowCustomColorForReadArticles = QStringLiteral("allowCustomColorForReadArticles");
inline const QString allowCustomColorForUnreadArticles = QStringLiteral("allowCustomColorForUnreadArticles");
inline const QString allowCustomTextSizeForArticles = QStringLiteral("allowCustomTextSizeForArticles");
// The two colour keys store archived colour bytes rather than a colour value. A colour that fails
// to archive leaves its key with no registered default.
inline const QString customColorForReadArticles = QStringLiteral("customColorForReadArticles");
inline const QString customColorForUnreadArticles = QStringLiteral("customColorForUnreadArticles");
// This key and customFontSizeForPreview default to the platform's system and menu font sizes,
// inserted as given.
inline const QString customTextSizeForArticles = QStringLiteral("customTextSizeForArticles");
inline const QString allowBoldTextForUnreadArticles = QStringLiteral("allowBoldTextForUnreadArticles");
inline const QString useCustomFontSizeForPreview = QStringLiteral("useCustomFontSizeForPreview");
inline const QString customFontSizeForPreview = QStringLiteral("customFontSizeForPreview");
inline const QString lastSelectedPrefsPanel = QStringLiteral("lastSelectedPrefsPanel");
inline const QString addedDefaultFeed = QStringLiteral("addedDefaultFeed");
inline const QString askedSetAsDefaultFeedReader = QStringLiteral("askedSetAsDefaultFeedReader");
// Registered as an empty QString, so it reads as present with empty text rather than absent.
inline const QString previousFeedReader = QStringLiteral("previousFeedReader");
inline const QString isFrstLaunch = QStringLiteral("isFrstLaunch");
inline const QString savedFeedsUpdateState = QStringLiteral("savedFeedsUpdateState");
inline const QString hideFBOnStartup = QStringLiteral("hideFBOnStartup");
inline const QString allowFBOpenFeed = QStringLiteral("allowFBOpenFeed");
inline const QString allowFBOpenArticles = QStringLiteral("allowFBOpenArticles");
inline const QString showBadgeInDock = QStringLiteral("showBadgeInDock");
inline const QString hideInDock = QStringLiteral("hideInDock");
inline const QString showTodayCollectionInMenu = QStringLiteral("showTodayCollectionInMenu");
inline const QString showTodayCollectionInFeedsBrowser = QStringLiteral("showTodayCollectionInFeedsBrowser");
inline const QString showUnreadCollectionInMenu = QStringLiteral("showUnreadCollectionInMenu");
inline const QString showUnreadCollectionInFeedsBrowser =
    QStringLiteral("showUnreadCollectionInFeedsBrowser");
inline const QString showSavedArticlesCollectionInMenu = QStringLiteral("showSavedArticlesCollectionInMenu");
inline const QString showSavedArticlesCollectionInFeedsBrowser =
    QStringLiteral("showSavedArticlesCollectionInFeedsBrowser");

// Never registered: they read as 0, false or absent until first written.
inline const QString legacyMenuIconIndex = QStringLiteral("legacyMenuIconIndex");
// Stored with underscores, unlike the constant's name; the defaults database matches the text, not
// the identifier.
inline const QString showOriginalArticle = QStringLiteral("show_original_article");
inline const QString previousDefaultRSSReader = QStringLiteral("previousDefaultRSSReader");
// Receives the stored value of openInWebBrowser when only that former key is stored (see
// model::formerPreferenceKeys).
inline const QString allowFBOpenAllUnread = QStringLiteral("allowFBOpenAllUnread");
// Read only as a former key. Migration copies its value but leaves the key itself stored.
inline const QString openInWebBrowser = QStringLiteral("openInWebBrowser");

} // namespace preferencekeys
