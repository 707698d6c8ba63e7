/*
 * Drives the OPML import and export file panels through AppDelegate's menu actions, using Qt's own
 * dialogs so the tests can find the file name field and accept or reject a panel. PanelsFixture
 * builds an app on fakes whose delegate counts library saves, and can fill the library with a
 * subscription A and a group G holding B, both updating. Import is checked for the replace or add
 * question, the resulting tree as dump() prints it, a single save, immediate fetching and the
 * status menu; a file that yields no feeds must leave everything as it was. Export is checked for
 * the group option and the added extension, and every panel for its parent and modality.
 */
#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/actions/applicationactions.h"
#include "app/opml/opmlpanels.h"
#include "app/statusmenu/menuextramanager.h"
#include "browser/opml/opmlexportaccessoryview.h"
#include "model/feedgroup.h"
#include "model/feedsmanager.h"
#include "support/alerttestsupport.h"
#include "support/eventloop.h"
#include "system/systemeventstestsupport.h"
#include "ui/uisyncdispatcher.h"

namespace {

// Counts saveLibrary calls and still saves, so tests can require exactly one save per import.
class PanelsAppDelegate : public SystemEventsAppDelegate {
  public:
    using SystemEventsAppDelegate::SystemEventsAppDelegate;
    bool saveLibrary() override {
        ++saves;
        return SystemEventsAppDelegate::saveLibrary();
    }
    int saves = 0;
};

// A library of a subscription "A" and a group "G" holding "B", both updating.
struct PanelsFixture {
    TestDefaults defaults;
    CountingSessions sessions;
    QTemporaryDir library;
    // library holds the app's saved data; files holds the OPML files the tests write and export.
    QTemporaryDir files;
    std::unique_ptr<PanelsAppDelegate> app;
    FeedItemPtr a;
    FeedItemPtr b;

    PanelsFixture() {
        // The desktop's own dialogs cannot be driven from here.
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        AppDelegate::Options options{&*defaults, sessions.factory(), "http://127.0.0.1/default.xml",
                                     library.path()};
        options.systemEvents = std::make_unique<FakeSystemEvents>();
        // Fake outputs, so notices from updates during the tests reach nothing on the desktop.
        options.feedEventNotifier =
            std::make_unique<FeedEventNotifier>(*defaults, std::make_unique<RecordingNotifications>(),
                                                [] { return std::make_unique<FakeSpeechEngine>(); });
        app = std::make_unique<PanelsAppDelegate>(std::move(options));
    }

    // Not called by the constructor, since rows with an empty library skip it.
    void fillLibrary() {
        FeedsManager& manager = app->feedsManager();
        a = makeFeedItem(sessions, "A");
        b = makeFeedItem(sessions, "B");
        manager.insertFeed(a, -1, nullptr);
        manager.insertFeed(makeGroup("G", {b}), -1, nullptr);
        // Delegates are set before the items start, so started items report through the
        // dispatcher, which isRunning checks.
        manager.assignDelegates(manager.feeds());
        a->startUpdating(false);
        b->startUpdating(false);
    }

    QString writeFile(const QString& name, const QByteArray& text) {
        QString path = files.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // The file is closed, and so flushed, as it leaves scope, before the caller hands the path
        // to a panel.
        return path;
    }
};

// Prints groups as name[children], so the filled library reads "A, G[B]".
QString dump(const std::vector<FeedPtr>& feeds) {
    QStringList parts;
    for (const FeedPtr& feed : feeds) {
        if (auto group = std::dynamic_pointer_cast<FeedGroup>(feed))
            parts << group->name() + "[" + dump(group->feeds()) + "]";
        else
            parts << feed->name();
    }
    return parts.join(", ");
}

// The first visible file dialog among the top-level widgets, or null.
QFileDialog* shownPanel() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible())
            return panel;
    }
    return nullptr;
}

// Chooses `path` in the panel on screen and confirms, as the user would.
void choose(const QString& path) {
    QFileDialog* panel = shownPanel();
    ASSERT_TRUE(panel);
    // Typed, as selectFile() leaves a name field that has the focus alone.
    auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    name->setText(path);
    static_cast<QDialog*>(panel)->accept(); // what its Open or Save button does
}

bool isRunning(const FeedItemPtr& item) {
    // Running means the item reports through the shared dispatcher and holds a session timer; a
    // stopped item fails either check.
    return item->delegate() == UISyncDispatcher::shared() && item->vellumSessionTimer();
}

// The names the status menu lists at its top level, counts left off, once its
// pending rebuild has run.
QStringList menuNames(AppDelegate& app) {
    MenuExtraManager& menu = app.menuExtraManager();
    // EXPECT rather than ASSERT, so a timeout still returns the names as they are.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !menu.isMenuUpdatePending(); }));
    QStringList names;
    for (const QAction* item : menu.menu()->actions()) {
        if (!item->isSeparator() && item->isVisible())
            names << item->text().section(QStringLiteral(" ("), 0, 0);
    }
    return names;
}

// A subscription X at the top and a group H holding Y, which dump() prints as "X, H[Y]".
const QByteArray importedOpml = R"(<?xml version="1.0"?><opml version="1.0"><body>
<outline title="X" xmlUrl="http://127.0.0.1/x.xml"/>
<outline title="H"><outline title="Y" xmlUrl="http://127.0.0.1/y.xml"/></outline>
</body></opml>)";

} // namespace

TEST(OPMLPanels, ImportAsksWhetherToReplaceOrAddThenSavesOnce) {
    const struct Row {
        const char* name;
        bool hasLibrary;
        const char* button; // the answer to the question; none: no question comes
        const char* library;
        int saves;
    } rows[] = {
        {"empty library: no question", false, nullptr, "X, H[Y]", 1},
        {"replace", true, "Replace", "X, H[Y]", 1},
        {"add", true, "Add", "A, G[B], X, H[Y]", 1},
        {"cancel: no panel", true, "Cancel", "A, G[B]", 0},
    };
    // An empty library imports without a question; Replace swaps the tree, Add appends after it,
    // and Cancel shows no panel and saves nothing.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PanelsFixture f;
        if (row.hasLibrary)
            f.fillLibrary();
        const QString file = f.writeFile("import.opml", importedOpml);
        // Taken before the import, so only the fetches it starts are counted.
        const int fetchesBefore = f.sessions.fetches();
        f.app->requestMenuUpdate(); // as the start does
        // The menu lists A only when the library was filled.
        EXPECT_EQ(menuNames(*f.app).contains("A"), row.hasLibrary);

        f.app->actions().performMenuAction(MenuAction::importOPML, nullptr);
        QMessageBox* question = shownAlert();
        ASSERT_EQ(question != nullptr, row.button != nullptr);
        if (question) {
            EXPECT_EQ(shownPanel(), nullptr); // the panel waits for the answer
            click(*question, row.button);
            // Lets the answer be handled so the panel can open.
            testsupport::drainEvents();
        }
        if (row.saves == 0) {
            EXPECT_EQ(shownPanel(), nullptr);
        } else {
            choose(file);
            // The save follows the panel's answer, so the test waits for it.
            ASSERT_TRUE(testsupport::waitUntil([&] { return f.app->saves > 0; }));
        }
        testsupport::drainEvents();
        EXPECT_EQ(dump(f.app->feedsManager().feeds()), row.library);
        EXPECT_EQ(f.app->saves, row.saves);

        // Imported subscriptions, those in groups too, report to the dispatcher and
        // are fetched at once.
        int imported = 0;
        for (const FeedItemPtr& item : FeedsManager::feedItems(f.app->feedsManager().feeds())) {
            if (item->name() == "X" || item->name() == "Y") {
                EXPECT_TRUE(isRunning(item)) << item->name().toStdString();
                ++imported;
            }
        }
        // Each imported item, X and Y, adds exactly one fetch, and kept items A and B are not
        // fetched again.
        EXPECT_EQ(f.sessions.fetches(), fetchesBefore + imported);
        // The menu follows at once: the imported tree in, what a replace removed out.
        const QStringList menu = menuNames(*f.app);
        EXPECT_EQ(menu.contains("X") && menu.contains("H"), row.saves > 0) << menu.join(", ").toStdString();
        const bool replaced = QString(row.button) == "Replace";
        EXPECT_EQ(menu.contains("A") || menu.contains("G"), row.hasLibrary && !replaced)
            << menu.join(", ").toStdString();
        if (row.hasLibrary) {
            // Replaced subscriptions stop, those inside a group as well; kept ones go on.
            EXPECT_EQ(isRunning(f.a), !replaced);
            EXPECT_EQ(isRunning(f.b), !replaced);
        }
    }
}

TEST(OPMLPanels, AnImportWhileUpdatesArePausedWaitsForThemToResume) {
    PanelsFixture f;
    // Updates are paused before the import starts.
    f.app->feedsManager().setAllowUpdates(false);
    f.app->requestMenuUpdate();
    const QString file = f.writeFile("import.opml", importedOpml);
    f.app->opmlPanels().showImportFromOPML();
    choose(file);
    ASSERT_TRUE(testsupport::waitUntil([&] { return f.app->saves > 0; }));
    testsupport::drainEvents();
    EXPECT_EQ(dump(f.app->feedsManager().feeds()), "X, H[Y]");
    // While paused, no timers run and nothing is fetched, yet the tree is imported and listed in
    // the menu.
    EXPECT_EQ(runningTimers(f.app->feedsManager()), 0);
    EXPECT_EQ(f.sessions.fetches(), 0);
    const QStringList menu = menuNames(*f.app);
    EXPECT_TRUE(menu.contains("X") && menu.contains("H")) << menu.join(", ").toStdString();
}

TEST(OPMLPanels, ReplaceWithAFileThatGivesNothingKeepsTheLibraryAndSaysSo) {
    const struct Row {
        const char* name;
        // Each row yields no feed: text that is not XML, XML cut off, a body without outlines, and
        // only an address with a scheme that cannot be fetched.
        QByteArray text;
    } rows[] = {
        {"not XML", "this is no OPML file"},
        {"cut short", "<opml><body><outline title=\"X\" xmlUrl=\"http://127.0.0.1/x.xml\""},
        {"no outlines", "<opml version=\"1.0\"><head/><body/></opml>"},
        {"only an address nobody can fetch",
         "<opml><body><outline xmlUrl=\"file:///etc/passwd\"/></body></opml>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PanelsFixture f;
        f.fillLibrary();
        const std::vector<FeedPtr> before = f.app->feedsManager().feeds();
        const QString file = f.writeFile("bad.opml", row.text);

        f.app->opmlPanels().showImportFromOPML();
        QMessageBox* question = shownAlert();
        // The library is filled, so the question comes before the panel.
        ASSERT_TRUE(question);
        click(*question, "Replace");
        testsupport::drainEvents();
        choose(file);
        // The alert follows the reading of the chosen file, so the test waits for it.
        ASSERT_TRUE(testsupport::waitUntil([] { return shownAlert() != nullptr; }));
        QMessageBox* alert = shownAlert();
        EXPECT_EQ(alert->text(), "No feeds imported");
        click(*alert, "OK");
        testsupport::drainEvents();

        // The same pointers as before: Replace changes nothing unless something was imported.
        EXPECT_EQ(f.app->feedsManager().feeds(), before);
        EXPECT_TRUE(isRunning(f.a));
        EXPECT_TRUE(isRunning(f.b));
        EXPECT_EQ(f.app->saves, 0);
    }
}

TEST(OPMLPanels, ExportKeepsGroupsOnlyWithTheSecondOptionOn) {
    const struct Row {
        const char* name;
        // Index of the radio button to click; -1 clears both, 2 cancels the panel.
        int ticked; // -1: none, 2: the panel is cancelled
        bool keepsGroups;
    } rows[] = {
        {"second on", 1, true},
        {"first on", 0, false},
        {"none on", -1, false},
        {"cancelled", 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PanelsFixture f;
        f.fillLibrary();
        f.app->actions().performMenuAction(MenuAction::exportOPML, nullptr);
        QFileDialog* panel = shownPanel();
        ASSERT_TRUE(panel);
        // The panel offers this file name by default.
        EXPECT_EQ(panel->findChild<QLineEdit*>("fileNameEdit")->text(), "Newsdrop feeds.opml");
        auto* options = panel->findChild<OPMLExportAccessoryView*>();
        ASSERT_TRUE(options);
        ASSERT_TRUE(options->isVisible());
        const QList<QRadioButton*> buttons = options->exportStackView()->findChildren<QRadioButton*>();
        ASSERT_EQ(buttons.size(), 2);
        if (row.ticked < 0) {
            // An exclusive group keeps one button checked; turning exclusivity off lets the test
            // clear both.
            buttons[0]->group()->setExclusive(false);
            for (QRadioButton* button : buttons)
                button->setChecked(false);
        } else if (row.ticked < 2) {
            // click() rather than setChecked, so the button reacts as it would to a user's press.
            buttons[row.ticked]->click();
        }

        const QString out = f.files.filePath("exported");
        if (row.ticked == 2) {
            panel->reject();
            testsupport::drainEvents();
            // A cancelled panel writes no file.
            EXPECT_FALSE(QFile::exists(out + ".opml"));
            continue;
        }
        choose(out);
        testsupport::drainEvents();
        // The panel adds the extension to a name typed without it.
        QFile written(out + ".opml");
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(written.readAll());
        // The exported title is the chosen file's base name, without the extension.
        EXPECT_TRUE(text.contains("<title  >\nexported</title>"));
        EXPECT_TRUE(text.contains("title=\"A\"") && text.contains("title=\"B\""));
        // The group element appears only with the second option; otherwise A and B are still
        // written, but without G.
        EXPECT_EQ(text.contains("<outline title=\"G\" text=\"G\"  >"), row.keepsGroups);
        // Export never saves the library.
        EXPECT_EQ(f.app->saves, 0);
    }
}

TEST(OPMLPanels, PanelsAreWindowModalOnTheActiveWindowElseAlone) {
    const struct Row {
        const char* name;
        MenuAction action;
        bool hasLibrary;
    } rows[] = {
        {"import", MenuAction::importOPML, false},
        {"import after the question", MenuAction::importOPML, true},
        {"export", MenuAction::exportOPML, false},
    };
    for (const bool withWindow : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (withWindow ? ", active window" : ", no window"));
            PanelsFixture f;
            if (row.hasLibrary)
                f.fillLibrary();
            QWidget window;
            if (withWindow) {
                window.show();
                window.activateWindow();
                // Activation goes through the window system, so the test waits for it.
                ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::activeWindow() == &window; }));
            }
            f.app->actions().performMenuAction(row.action, nullptr); // returns at once
            if (row.hasLibrary) {
                ASSERT_TRUE(shownAlert());
                // Add keeps the library, and answering lets the panel open.
                click(*shownAlert(), "Add");
            }
            testsupport::drainEvents();
            QPointer<QFileDialog> panel = shownPanel();
            ASSERT_TRUE(panel);
            // The active window becomes the parent when there is one; otherwise the panel has no
            // parent and is not modal.
            EXPECT_EQ(panel->parentWidget(), withWindow ? &window : nullptr);
            EXPECT_EQ(panel->windowModality(), withWindow ? Qt::WindowModal : Qt::NonModal);
            panel->reject();
            testsupport::drainEvents();
            // The QPointer turns null once the rejected panel is deleted.
            EXPECT_FALSE(panel); // gone with its answer
        }
    }
}
