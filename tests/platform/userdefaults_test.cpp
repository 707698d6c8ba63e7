/*
 * Tests UserDefaults, a key-value store over a QSettings-format INI file. Values of many types
 * must read back the same, both in the writing instance and in a new one that parses the file from
 * disk. Registered defaults fill unwritten keys and give stored text its type. Changes emit
 * valueChanged and reach observers. The standard instance lives under XDG_CONFIG_HOME. A failed
 * write leaves the file and the pending changes intact, and iniFileBytes produces the same bytes
 * QSettings itself writes. Each test gets its own temporary folder from the fixture.
 */
#include <QDir>
#include <QFile>
#include <QObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "platform/iniwriter.h"
#include "platform/userdefaults.h"
#include "support/filesizelimit.h"
#include "support/stdoutcapture.h"

using platform::UserDefaults;

namespace {

class UserDefaultsTest : public ::testing::Test {
  protected:
    // QSettings caches parsed files per path inside a process, typed values
    // included; a copy under a new name is read from disk like a new process would.
    std::unique_ptr<UserDefaults> reopenedAsNewProcess(std::unique_ptr<UserDefaults> writer) {
        // Taken before the reset, since the writer is gone afterwards.
        const QString written = writer->filePath();
        // Destroying the writer first means the copy holds whatever it left on disk.
        writer.reset();
        // A fresh random name each call, so no cached parse for this path can exist.
        const QString copy = m_dir.filePath(QUuid::createUuid().toString(QUuid::Id128) + ".conf");
        // QSettings leaves no file behind when nothing is stored.
        if (QFile::exists(written)) {
            EXPECT_TRUE(QFile::copy(written, copy));
        }
        // If nothing was copied, this opens a path with no file, which reads as an empty store.
        return std::make_unique<UserDefaults>(copy);
    }
    // Same name on every call within a test; the folder differs per test because each fixture
    // instance makes its own QTemporaryDir.
    std::unique_ptr<UserDefaults> fresh() {
        return std::make_unique<UserDefaults>(m_dir.filePath("defaults.conf"));
    }

    QTemporaryDir m_dir;
};

// Mixes NUL and other control bytes with characters the INI and QSettings formats give meaning to,
// including the @ByteArray( marker.
const char awkwardLiteral[] = "\0\x01\xff\n\r=;\"[]@ByteArray(x)\\\0";
// sizeof counts the terminator the literal adds; dropping it keeps the explicit trailing NUL. The
// (pointer, size) constructor keeps embedded NULs too.
const QByteArray awkwardBytes(awkwardLiteral, sizeof(awkwardLiteral) - 1);

} // namespace

TEST_F(UserDefaultsTest, ValuesSurviveTheIniFileWithTheirTypes) {
    // Each row pairs a written value with checks that run twice: in the writing instance and after
    // reopening.
    struct Row {
        const char* key;
        QVariant written;
        std::function<void(const UserDefaults&, const char* key)> check;
    };
    const std::vector<Row> rows = {
        // Booleans and numbers come back as text from the file; typed reads restore them.
        {"boolTrue", true,
         [](const UserDefaults& d, const char* k) {
             EXPECT_TRUE(d.boolForKey(k));
             EXPECT_EQ(d.integerForKey(k), 1);
         }},
        {"boolFalse", false,
         [](const UserDefaults& d, const char* k) {
             EXPECT_FALSE(d.boolForKey(k));
             EXPECT_EQ(d.integerForKey(k), 0);
         }},
        {"integer", qint64(-42),
         [](const UserDefaults& d, const char* k) {
             // A nonzero integer reads as true, and as text it gives its decimal digits.
             EXPECT_EQ(d.integerForKey(k), -42);
             EXPECT_TRUE(d.boolForKey(k));
             EXPECT_EQ(d.stringForKey(k), "-42");
         }},
        {"bigInteger", qint64(1) << 60,
         [](const UserDefaults& d, const char* k) { EXPECT_EQ(d.integerForKey(k), qint64(1) << 60); }},
        {"zero", 0,
         [](const UserDefaults& d, const char* k) {
             EXPECT_FALSE(d.boolForKey(k));
             EXPECT_EQ(d.doubleForKey(k), 0.0);
         }},
        {"real", 0.1,
         [](const UserDefaults& d, const char* k) {
             // The exact comparison only passes if the double is written with enough digits to
             // restore the same bits; as an integer, 0.1 reads as 0.
             EXPECT_EQ(d.doubleForKey(k), 0.1);
             EXPECT_EQ(d.integerForKey(k), 0);
         }},
        {"tinyReal", -1e-300,
         [](const UserDefaults& d, const char* k) { EXPECT_EQ(d.doubleForKey(k), -1e-300); }},
        // Texts that look like QSettings' own markers or like other types stay text.
        {"text", QStringLiteral("@Variant(x), a=b; \"c\" \\ é ☕"),
         [](const UserDefaults& d, const char* k) {
             EXPECT_EQ(d.stringForKey(k), QStringLiteral("@Variant(x), a=b; \"c\" \\ é ☕"));
         }},
        {"textTrue", QStringLiteral("true"),
         [](const UserDefaults& d, const char* k) {
             EXPECT_EQ(d.stringForKey(k), "true");
             EXPECT_TRUE(d.boolForKey(k));
         }},
        {"emptyText", QString(""),
         [](const UserDefaults& d, const char* k) {
             // An empty text still counts as stored, yet reads as false.
             EXPECT_TRUE(d.hasStoredValue(k));
             EXPECT_EQ(d.stringForKey(k), "");
             EXPECT_FALSE(d.boolForKey(k));
         }},
        // Bytes come back exactly, and are never read as text.
        {"data", awkwardBytes,
         [](const UserDefaults& d, const char* k) {
             EXPECT_EQ(d.dataForKey(k), awkwardBytes);
             // Bytes give a null string, not an empty one and not a decoding of the bytes.
             EXPECT_TRUE(d.stringForKey(k).isNull());
         }},
        {"emptyData", QByteArray(),
         [](const UserDefaults& d, const char* k) {
             EXPECT_TRUE(d.hasStoredValue(k));
             EXPECT_TRUE(d.dataForKey(k).isEmpty());
         }},
        // Lists keep their length and element types, even with zero or one element.
        {"emptyArray", QVariantList(),
         [](const UserDefaults& d, const char* k) {
             EXPECT_TRUE(d.hasStoredValue(k));
             // An empty list must come back as a list, not as an empty or absent value.
             EXPECT_EQ(d.objectForKey(k).metaType().id(), QMetaType::QVariantList);
             EXPECT_TRUE(d.arrayForKey(k).isEmpty());
         }},
        {"oneText", QStringList{"a,b"},
         [](const UserDefaults& d, const char* k) { EXPECT_EQ(d.arrayForKey(k), QVariantList{"a,b"}); }},
        {"mixedArray", QVariantList{1, true, "x", awkwardBytes, QVariantList{2.5}},
         [](const UserDefaults& d, const char* k) {
             EXPECT_EQ(d.arrayForKey(k), (QVariantList{1, true, "x", awkwardBytes, QVariantList{2.5}}));
             // Checks that element 1 keeps its Bool type rather than turning into text.
             EXPECT_EQ(d.arrayForKey(k).at(1).metaType().id(), QMetaType::Bool);
         }},
        {"dictionary", QVariantMap{{"k", 7}, {"list", QVariantList{"a"}}},
         [](const UserDefaults& d, const char* k) {
             EXPECT_EQ(d.objectForKey(k).toMap(), (QVariantMap{{"k", 7}, {"list", QVariantList{"a"}}}));
             // A map is not an array: arrayForKey gives an empty list for it.
             EXPECT_TRUE(d.arrayForKey(k).isEmpty());
         }},
    };

    auto writer = fresh();
    for (const Row& row : rows)
        writer->setValue(row.key, row.written);
    for (const Row& row : rows) {
        // Labels any failure with the key and the phase in which it was read.
        SCOPED_TRACE(std::string("in the writing process: ") + row.key);
        row.check(*writer, row.key);
    }
    // The writer is moved into the helper, which destroys it before copying its file.
    const auto reader = reopenedAsNewProcess(std::move(writer));
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("after reopening: ") + row.key);
        row.check(*reader, row.key);
    }
}

// After reopening, stored values come back as text; a registered default decides which type that
// text is converted to.
TEST_F(UserDefaultsTest, StoredTextTakesTheTypeOfItsRegisteredDefault) {
    auto writer = fresh();
    writer->setValue("showMarkAllUnread", true);
    writer->setValue("articlesOpensSelectedIndex", 2);
    writer->setValue("customTextSizeForArticles", 13.5);
    const auto reader = reopenedAsNewProcess(std::move(writer));
    // Registered on the reader, after the file was parsed, with bool, qint64 and double defaults.
    reader->registerDefaults({{"showMarkAllUnread", false},
                              {"articlesOpensSelectedIndex", qint64(0)},
                              {"customTextSizeForArticles", 12.0}});
    EXPECT_EQ(reader->objectForKey("showMarkAllUnread"), QVariant(true));
    // The text "2" becomes a qint64 because its default is a qint64.
    EXPECT_EQ(reader->objectForKey("articlesOpensSelectedIndex"), QVariant(qint64(2)));
    EXPECT_EQ(reader->objectForKey("customTextSizeForArticles"), QVariant(13.5));
    // Without a registration the file's text is all there is.
    EXPECT_EQ(reader->objectForKey("nothingRegistered"), QVariant());
}

TEST_F(UserDefaultsTest, RegisteredDefaultsFillInForKeysNeverWritten) {
    auto defaults = fresh();
    defaults->registerDefaults({{"showMarkAllRead", true},
                                {"showMarkAllUnread", false},
                                {"lastSelectedPrefsPanel", qint64(0)},
                                {"customColorForReadArticles", QByteArray("archive")},
                                {"previousFeedReader", QString()}});
    EXPECT_TRUE(defaults->boolForKey("showMarkAllRead"));
    EXPECT_FALSE(defaults->boolForKey("showMarkAllUnread"));
    // A qint64 default of 0 reads through stringForKey as "0".
    EXPECT_EQ(defaults->stringForKey("lastSelectedPrefsPanel"), "0");
    EXPECT_EQ(defaults->dataForKey("customColorForReadArticles"), "archive");
    // A registered default is not a stored value.
    EXPECT_FALSE(defaults->hasStoredValue("showMarkAllRead"));

    // Unregistered keys read as 0, false, empty or absent.
    EXPECT_EQ(defaults->integerForKey("legacyMenuIconIndex"), 0);
    EXPECT_FALSE(defaults->boolForKey("show_original_article"));
    // An unregistered key gives a null string, not merely an empty one.
    EXPECT_TRUE(defaults->stringForKey("previousDefaultRSSReader").isNull());
    EXPECT_FALSE(defaults->objectForKey("openInWebBrowser").isValid());

    // A stored value wins over the default; removing it brings the default back.
    defaults->setValue("showMarkAllRead", false);
    EXPECT_FALSE(defaults->boolForKey("showMarkAllRead"));
    EXPECT_TRUE(defaults->hasStoredValue("showMarkAllRead"));
    defaults->removeObject("showMarkAllRead");
    // Once the stored false is removed, the registered true shows again.
    EXPECT_TRUE(defaults->boolForKey("showMarkAllRead"));
    EXPECT_FALSE(defaults->hasStoredValue("showMarkAllRead"));

    // Registration is never written to the file.
    const auto reader = reopenedAsNewProcess(std::move(defaults));
    // The reader has no registrations, so neither the defaults nor the removed value reach it.
    EXPECT_FALSE(reader->hasStoredValue("showMarkAllUnread"));
    // With no registration and no stored value, the key reads false.
    EXPECT_FALSE(reader->boolForKey("showMarkAllRead"));
}

TEST_F(UserDefaultsTest, ChangesAreSignalledPerKey) {
    auto defaults = fresh();
    QStringList changed;
    QObject::connect(defaults.get(), &UserDefaults::valueChanged,
                     [&](const QString& key) { changed << key; });
    int hideInDockChanges = 0;
    auto observer = std::make_unique<QObject>();
    // The callback is tied to observer's lifetime; once observer is destroyed, it is no longer
    // called.
    defaults->observe("hideInDock", observer.get(), [&] { ++hideInDockChanges; });

    defaults->setValue("hideInDock", true);
    defaults->setValue("showBadgeInDock", false);
    defaults->removeObject("hideInDock");
    // Each setValue and removeObject signals once, with its key, in call order.
    EXPECT_EQ(changed, QStringList({"hideInDock", "showBadgeInDock", "hideInDock"}));
    // Set and remove of hideInDock reach the observer; showBadgeInDock does not.
    EXPECT_EQ(hideInDockChanges, 2);

    observer.reset();
    defaults->setValue("hideInDock", false);
    // The observer is gone, so this change does not count.
    EXPECT_EQ(hideInDockChanges, 2);
}

// The same file path is expected as the program's real preferences, so the key written here is
// removed at the end.
TEST(UserDefaultsStandard, LivesInTheConfigFolder) {
    const QString expected = QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("Newsdrop/Newsdrop.conf");
    EXPECT_EQ(UserDefaults::standard().filePath(), expected);
    // standard() returns one shared instance on every call.
    EXPECT_EQ(&UserDefaults::standard(), &UserDefaults::standard());
    UserDefaults::standard().setValue("addedDefaultFeed", true);
    // sync writes the file and reports the result; the file must exist afterwards.
    ASSERT_TRUE(UserDefaults::standard().sync().ok());
    EXPECT_TRUE(QFile::exists(expected));
    UserDefaults::standard().removeObject("addedDefaultFeed");
}

namespace {

// Returns empty when the file cannot be opened, so a missing file compares as empty bytes.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(UserDefaultsTest, AFailedWriteKeepsTheFileAndTheChanges) {
    // About 8 KB, like a settings file after some use.
    const QString path = m_dir.filePath("Newsdrop.conf");
    {
        UserDefaults defaults(path);
        // Keys key000 to key119, each with 50 characters of value.
        for (int i = 0; i < 120; ++i)
            defaults.setValue(QStringLiteral("key%1").arg(i, 3, 10, QLatin1Char('0')), QString(50, 'v'));
    }
    const QByteArray before = contents(path);
    // Larger than the 4096-byte limit below, so any rewrite of the whole file must fail.
    ASSERT_GT(before.size(), 6000);

    // A file-size limit fails writes the way a nearly full disk does.
    testsupport::StdoutCapture output;
    // Runs in a child process: 1 if the write unexpectedly worked, 0 for the expected "File too
    // large" error, 2 for any other error.
    const int result = testsupport::runWithFileSizeLimit(4096, [&] {
        UserDefaults defaults(path);
        // A longer value makes the file grow, so the write cannot fit under the limit.
        defaults.setValue("key000", QString(60, 'w'));
        const auto written = defaults.sync();
        return written ? 1 : written.error() == QLatin1String("File too large") ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
    // Byte-identical contents show the failed write neither truncated the file nor partly replaced
    // it.
    EXPECT_EQ(contents(path), before);
    // Once, though the defaults try again as they go.
    EXPECT_EQ(output.text().count(
                  QStringLiteral("Could not write preferences to %1, error: File too large").arg(path)),
              1)
        << output.text().toStdString();
    // Hidden is included so that no leftover temporary file, dotted or not, escapes notice: only
    // the settings file may remain.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Newsdrop.conf"});

    // The changes stay pending: a later write that works carries them.
    const QString blocked = m_dir.filePath("blocker/Newsdrop.conf");
    // A plain file named blocker stands where the settings folder would need to be, so the first
    // sync below cannot write.
    ASSERT_TRUE(QFile(m_dir.filePath("blocker")).open(QIODevice::WriteOnly));
    auto defaults = std::make_unique<UserDefaults>(blocked);
    defaults->setValue("hideInDock", true);
    EXPECT_FALSE(defaults->sync().ok());
    ASSERT_TRUE(QFile::remove(m_dir.filePath("blocker")));
    // The blocking file is gone, so this sync can now write the change made before the failed one.
    EXPECT_TRUE(defaults->sync().ok());
    // The reopened copy sees true, so the change survived the failed sync.
    EXPECT_TRUE(reopenedAsNewProcess(std::move(defaults))->boolForKey("hideInDock"));
}

TEST_F(UserDefaultsTest, WritesTheFileQSettingsWouldWrite) {
    // Files written before keep reading the same, and look the same to a person.
    const QVariantMap values = {
        {"isFrstLaunch", false},
        {"speechVoiceIndex", qint64(3)},
        {"customFontSizeForPreview", 13.5},
        {"previousFeedReader", QStringLiteral("org.example.Reader.desktop")},
        {"text", QStringLiteral(" @lead, ☕ \"q\" \\ tab\there 0\x01"
                                "1 ")},
        {"customColorForReadArticles", awkwardBytes},
        {"array", QVariantMap{{"newsdrop.array", QVariantList{1, "a,b", awkwardBytes}}}},
        {"key with space é", 1},
        {"group/inner/key", QStringLiteral("nested")},
        {"list", QStringList{"a", "b c"}},
    };
    const QString byQSettings = m_dir.filePath("qsettings.conf");
    {
        // Writes the same values through QSettings itself; the file is written when settings goes
        // out of scope.
        QSettings settings(byQSettings, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    // Compared as text so that a mismatch prints readably.
    EXPECT_EQ(QString::fromUtf8(platform::iniFileBytes(values)), QString::fromUtf8(contents(byQSettings)));
}
