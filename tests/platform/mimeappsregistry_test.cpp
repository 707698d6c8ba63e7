/*
 * Tests how MimeAppsRegistry reads, sets and removes the default handler for the feed URL scheme.
 * The mimeapps.list files live in a throwaway XDG tree laid out by XdgFixture. When the fixture
 * can get an answer from GLib's gio, every expected default is also checked against it, so the
 * registry's lookup order matches the desktop's. The writing tests compare the user list byte for
 * byte, to show that unrelated lines, groups and comments survive. Hostile desktop ids are refused
 * without touching any file.
 */
#include <QDir>
#include <gtest/gtest.h>

#include "platform/mimeappsregistry.h"
#include "support/xdgfixture.h"

namespace {
// In the fixture, both this id and other-reader.desktop resolve as installed handlers, while
// gone.desktop does not.
const QString own = "org.newsdrop.Newsdrop.desktop";
const QString feedType = "x-scheme-handler/feed";

// defaultHandler takes the bare scheme and returns no value when nothing is set, which maps here
// to an empty id.
QString defaultId() {
    const auto handler = platform::MimeAppsRegistry().defaultHandler("feed");
    return handler ? handler->desktopFileId : QString();
}

// Our reading must be the desktop's: GLib's gio reads the same fixture.
void expectGioAgrees(const testsupport::XdgFixture& xdg, const QString& expected) {
    // With no gio answer from the fixture, the comparison is skipped and only the registry's own
    // result counts.
    const std::optional<QString> gio = xdg.gioDefault(feedType);
    if (gio) {
        EXPECT_EQ(*gio, expected) << "gio disagrees";
    }
}
} // namespace

TEST(MimeAppsRegistry, ReadsTheDefaultThroughTheChainOfLists) {
    using Files = std::vector<std::pair<QString, QByteArray>>;
    // desktop is the current-desktop setting, a colon-separated list of names; files are paths
    // relative to the fixture root, written before the lookup.
    const struct Row {
        const char* name;
        const char* desktop;
        Files files;
        QString expected;
    } rows[] = {
        {"no list", "", {}, ""},
        {"user list",
         "",
         {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/feed=other-reader.desktop\n"}},
         "other-reader.desktop"},
        // Only the defaults group counts, and the key's last line in it.
        {"other groups ignored",
         "",
         {{"config/mimeapps.list", "[Added Associations]\nx-scheme-handler/feed=other-reader.desktop;\n"
                                   "[Default Applications]\nx-scheme-handler/feed=" +
                                       own.toUtf8() + ";\nx-scheme-handler/feed = other-reader.desktop ;\n"}},
         "other-reader.desktop"},
        // The current desktop's own list comes first, also for a desktop named in a later place.
        {"desktop list first",
         "X-Cinnamon:GNOME",
         {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/feed=other-reader.desktop\n"},
          {"config/gnome-mimeapps.list",
           "[Default Applications]\nx-scheme-handler/feed=" + own.toUtf8() + "\n"}},
         own},
        {"other desktop's list ignored",
         "KDE",
         {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/feed=other-reader.desktop\n"},
          {"config/gnome-mimeapps.list",
           "[Default Applications]\nx-scheme-handler/feed=" + own.toUtf8() + "\n"}},
         "other-reader.desktop"},
        // Configuration folders before data folders, the user's before the system's.
        {"config before data",
         "",
         {{"data/applications/mimeapps.list",
           "[Default Applications]\nx-scheme-handler/feed=other-reader.desktop\n"},
          {"etc-xdg/mimeapps.list", "[Default Applications]\nx-scheme-handler/feed=" + own.toUtf8() + "\n"}},
         own},
        {"user before system",
         "",
         {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/feed=" + own.toUtf8() + "\n"},
          {"etc-xdg/mimeapps.list", "[Default Applications]\nx-scheme-handler/feed=other-reader.desktop\n"}},
         own},
        // A handler that is not installed gives way to the next one, in the list or after it.
        {"not installed skipped",
         "",
         {{"config/mimeapps.list",
           "[Default Applications]\nx-scheme-handler/feed=gone.desktop;other-reader.desktop;\n"}},
         "other-reader.desktop"},
        {"next list when none installed",
         "",
         {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/feed=gone.desktop\n"},
          {"usr-share/applications/mimeapps.list",
           "[Default Applications]\nx-scheme-handler/feed=" + own.toUtf8() + "\n"}},
         own},
        // Ids that are no plain desktop-file ids never count, even when a file answers to them.
        {"hostile ids ignored",
         "",
         {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/feed=../applications/" +
                                       own.toUtf8() + ";$(touch pwned).desktop;other-reader.desktop\n"}},
         "other-reader.desktop"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh fixture, so lists from one case never carry over into the next.
        testsupport::XdgFixture xdg(own, row.desktop);
        for (const auto& [file, text] : row.files)
            xdg.write(file, text);
        EXPECT_EQ(defaultId(), row.expected);
        expectGioAgrees(xdg, row.expected);
        // The hostile row embeds a shell command, and this confirms that reading the list never
        // ran it.
        EXPECT_FALSE(QFile::exists(QDir::current().filePath("pwned")));
    }
}

TEST(MimeAppsRegistry, WritingKeepsEveryOtherLine) {
    testsupport::XdgFixture xdg(own);
    xdg.write("config/mimeapps.list", "# kept comment\n"
                                      "[Added Associations]\n"
                                      "x-scheme-handler/feed=other-reader.desktop;\n"
                                      "[Default Applications]\n"
                                      "text/html=browser.desktop\n"
                                      "x-scheme-handler/feed=other-reader.desktop\n"
                                      "\n"
                                      "[Default Applications]\n"
                                      "X-Scheme-Handler/Feed=other-reader.desktop;\n"
                                      "x-scheme-handler/feedx=other-reader.desktop\n");
    // Setting puts the new value, ending in a semicolon, directly under the first defaults group
    // header. It drops every other line for the key in any defaults group, including one whose
    // name differs only in case. It keeps the Added Associations line, the comment, the blank line
    // and the similar key feedx.
    ASSERT_TRUE(platform::MimeAppsRegistry().setDefaultHandler("feed", own));
    // Every line for the key goes, so a later duplicate cannot override the new value.
    EXPECT_EQ(xdg.read("config/mimeapps.list"), "# kept comment\n"
                                                "[Added Associations]\n"
                                                "x-scheme-handler/feed=other-reader.desktop;\n"
                                                "[Default Applications]\n"
                                                "x-scheme-handler/feed=" +
                                                    own.toUtf8() +
                                                    ";\n"
                                                    "text/html=browser.desktop\n"
                                                    "\n"
                                                    "[Default Applications]\n"
                                                    "x-scheme-handler/feedx=other-reader.desktop\n");
    EXPECT_EQ(defaultId(), own);
    expectGioAgrees(xdg, own);

    // Back to the other reader, as a switch turned off gives the scheme back.
    ASSERT_TRUE(platform::MimeAppsRegistry().setDefaultHandler("feed", "other-reader.desktop"));
    EXPECT_EQ(defaultId(), "other-reader.desktop");
    expectGioAgrees(xdg, "other-reader.desktop");
}

TEST(MimeAppsRegistry, RemovingTakesOnlyThisIdOutOfTheUserList) {
    const QByteArray ownId = own.toUtf8();
    const struct Row {
        const char* name;
        QByteArray before;
        QByteArray after;
        QString defaultAfter; // the system list names other-reader.desktop
    } rows[] = {
        {"alone on its line",
         "[Default Applications]\ntext/html=b.desktop\nx-scheme-handler/feed=" + ownId + ";\n",
         "[Default Applications]\ntext/html=b.desktop\n", "other-reader.desktop"},
        {"first of two",
         "[Default Applications]\nx-scheme-handler/feed=" + ownId + ";other-reader.desktop;\n",
         "[Default Applications]\nx-scheme-handler/feed=other-reader.desktop;\n", "other-reader.desktop"},
        // Other groups and other keys are not this program's to change.
        {"not a default", "[Added Associations]\nx-scheme-handler/feed=" + ownId + ";\n",
         "[Added Associations]\nx-scheme-handler/feed=" + ownId + ";\n", "other-reader.desktop"},
        {"another reader's", "[Default Applications]\nx-scheme-handler/feed=other-reader.desktop\n",
         "[Default Applications]\nx-scheme-handler/feed=other-reader.desktop\n", "other-reader.desktop"},
    };
    // A line left with no ids is dropped whole rather than kept with an empty value, and the ids
    // that remain keep their trailing semicolons.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::XdgFixture xdg(own);
        // The system list names other-reader.desktop, so once this id is out of the user list the
        // lookup falls through to it.
        xdg.write("etc-xdg/mimeapps.list",
                  "[Default Applications]\nx-scheme-handler/feed=other-reader.desktop\n");
        xdg.write("config/mimeapps.list", row.before);
        // Removal reports success even when it changes nothing, as in the last two rows.
        ASSERT_TRUE(platform::MimeAppsRegistry().removeDefaultHandler("feed", own));
        EXPECT_EQ(xdg.read("config/mimeapps.list"), row.after);
        EXPECT_EQ(defaultId(), row.defaultAfter);
        expectGioAgrees(xdg, row.defaultAfter);
    }

    // Without a list there is nothing to take out, and nothing is written.
    testsupport::XdgFixture xdg(own);
    QFile::remove(xdg.userList());
    // With no user list there is nothing to remove; the call still succeeds and creates no file.
    EXPECT_TRUE(platform::MimeAppsRegistry().removeDefaultHandler("feed", own));
    EXPECT_FALSE(QFile::exists(xdg.userList()));
}

TEST(MimeAppsRegistry, WritingWithoutAListMakesOne) {
    testsupport::XdgFixture xdg(own);
    // The whole config folder is gone, so setting has to create the folders as well as the file.
    QDir(xdg.configHome()).removeRecursively();
    ASSERT_TRUE(platform::MimeAppsRegistry().setDefaultHandler("feed", own));
    // A new list holds only the defaults group with the one entry.
    EXPECT_EQ(xdg.read("config/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/feed=" + own.toUtf8() + ";\n");
    expectGioAgrees(xdg, own);
}

TEST(MimeAppsRegistry, RefusesHostileIdsAndReportsWriteFailures) {
    testsupport::XdgFixture xdg(own);
    const QByteArray before = "[Default Applications]\nx-scheme-handler/feed=other-reader.desktop\n";
    xdg.write("config/mimeapps.list", before);
    // Refused ids: a parent-folder path, a space, two ids in one, an embedded newline that would
    // start a new group, no .desktop suffix, and a bare suffix.
    for (const QString id : {"../x.desktop", "a b.desktop", "x.desktop;y.desktop", "x.desktop\n[Evil]",
                             "noextension", ".desktop"}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(platform::MimeAppsRegistry().setDefaultHandler("feed", id));
    }
    // After all the refusals, the user list is unchanged byte for byte.
    EXPECT_EQ(xdg.read("config/mimeapps.list"), before);

    // A folder where the list should be: nothing can be written.
    QFile::remove(xdg.userList());
    // mkpath puts a folder at the list's own path, so the write fails and the error out-parameter
    // must be filled.
    QDir().mkpath(xdg.userList());
    QString error;
    EXPECT_FALSE(platform::MimeAppsRegistry().setDefaultHandler("feed", own, &error));
    EXPECT_FALSE(error.isEmpty());
}
