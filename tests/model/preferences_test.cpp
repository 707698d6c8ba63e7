/*
 * Tests default registration: every registered key reads its value from a fresh store, platform
 * values such as font sizes and the voice index reach their keys, and a former key's value is
 * copied forward only while the new key holds nothing. It also covers the colour archive round
 * trip and the default voice lookup.
 */
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "model/colorarchive.h"
#include "model/preferencekeys.h"
#include "model/preferences.h"
#include "platform/userdefaults.h"

namespace {

class PreferencesTest : public ::testing::Test {
  protected:
    // Each call opens a new store on the same file, so a later store sees what an earlier one
    // wrote.
    std::unique_ptr<platform::UserDefaults> store() {
        return std::make_unique<platform::UserDefaults>(folder.path() + "/Newsdrop.conf");
    }

    QTemporaryDir folder;
};

TEST_F(PreferencesTest, EveryRegisteredKeyReadsItsDefaultOnAFreshStore) {
    PlatformPreferenceDefaults platformDefaults;
    platformDefaults.systemFontSize = 11;
    platformDefaults.menuFontSize = 12.5;
    platformDefaults.defaultVoiceIndex = 3;
    auto defaults = store();
    const QVariantMap registered = model::registerDefaultPreferences(*defaults, platformDefaults);
    // The count pins the registered set: adding or dropping a default means updating this number.
    EXPECT_EQ(registered.size(), 50);
    for (auto it = registered.cbegin(); it != registered.cend(); ++it)
        EXPECT_EQ(defaults->objectForKey(it.key()), it.value()) << it.key().toStdString();

    namespace k = preferencekeys;
    EXPECT_FALSE(defaults->boolForKey(k::showMarkAllUnread));
    EXPECT_TRUE(defaults->boolForKey(k::showMarkAllRead));
    EXPECT_TRUE(defaults->boolForKey(k::isFrstLaunch));
    EXPECT_EQ(defaults->integerForKey(k::speechVoiceIndex), 3);
    // Article text size takes the system font size (11); preview font size takes the menu font
    // size (12.5).
    EXPECT_EQ(defaults->doubleForKey(k::customTextSizeForArticles), 11);
    EXPECT_EQ(defaults->doubleForKey(k::customFontSizeForPreview), 12.5);
    EXPECT_EQ(defaults->stringForKey(k::lastSelectedPrefsPanel), "0");
    EXPECT_EQ(colorarchive::unarchive(defaults->dataForKey(k::customColorForUnreadArticles)),
              platformDefaults.unreadArticleColor);
    EXPECT_EQ(colorarchive::unarchive(defaults->dataForKey(k::customColorForReadArticles)),
              platformDefaults.readArticleColor);
    // Never registered.
    EXPECT_EQ(defaults->integerForKey(k::legacyMenuIconIndex), 0);
    EXPECT_FALSE(defaults->boolForKey(k::showOriginalArticle));
    EXPECT_FALSE(defaults->objectForKey(k::previousDefaultRSSReader).isValid());
    EXPECT_FALSE(registered.contains(k::allowFBOpenAllUnread));
}

TEST_F(PreferencesTest, FormerKeyIsCopiedOnlyWhileTheNewKeyHoldsNothing) {
    namespace k = preferencekeys;
    {
        auto defaults = store();
        // First run: nothing is stored under the new key, so registration has nothing to copy.
        model::registerDefaultPreferences(*defaults);
        EXPECT_FALSE(defaults->hasStoredValue(k::allowFBOpenAllUnread));
        defaults->setValue(k::openInWebBrowser, true);
    }
    {
        auto defaults = store();
        model::registerDefaultPreferences(*defaults);
        // Second run: the former key holds true and the new key nothing, so true is copied across.
        EXPECT_TRUE(defaults->boolForKey(k::allowFBOpenAllUnread));
        defaults->setValue(k::allowFBOpenAllUnread, false);
    }
    auto defaults = store();
    model::registerDefaultPreferences(*defaults);
    // Third run: the new key holds an explicit false, so the former key's true is not copied
    // again.
    EXPECT_FALSE(defaults->boolForKey(k::allowFBOpenAllUnread));
    EXPECT_TRUE(defaults->boolForKey(k::openInWebBrowser));
}

TEST(ColorArchive, RoundTripsAndRefusesOtherData) {
    const RgbaColor color{0.25, 0.5, 1.0 / 3, 0.75};
    const auto bytes = colorarchive::archive(color);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->startsWith("bplist00"));
    EXPECT_TRUE(bytes->contains("NSColor"));
    EXPECT_EQ(colorarchive::unarchive(*bytes), color);
    // A NaN component cannot be archived, and neither foreign bytes nor empty data unarchive.
    EXPECT_FALSE(colorarchive::archive({std::nan(""), 0, 0, 1}));
    EXPECT_FALSE(colorarchive::unarchive("not an archive"));
    EXPECT_FALSE(colorarchive::unarchive(QByteArray()));
}

TEST(DefaultVoiceIndex, IsThePositionOfTheDefaultVoiceOrZero) {
    // Gives the position of the name in the list, or 0 when the name is absent or the list is
    // empty.
    EXPECT_EQ(model::defaultVoiceIndex({"a", "b", "c"}, "c"), 2);
    EXPECT_EQ(model::defaultVoiceIndex({"a", "b"}, "z"), 0);
    EXPECT_EQ(model::defaultVoiceIndex({}, "z"), 0);
}

} // namespace
