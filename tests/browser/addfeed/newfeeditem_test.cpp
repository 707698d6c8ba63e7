#include <QKeyEvent>
#include <QStandardItemModel>

#include "model/feedgroup.h"
#include "sheetfixture.h"
#include "model/notificationnames.h"

using testsupport::HttpResponseScript;
using testsupport::waitUntil;

namespace {

QByteArray pageWithLinks(const QByteArray& links) {
    return "<!DOCTYPE html><html><head><title>Site</title>" + links + "</head><body>Hello</body></html>";
}

const QByteArray twoFeedLinks =
    pageWithLinks("<link rel=\"alternate\" type=\"application/rss+xml\" title=\"Feed A\" href=\"/a.xml\">"
                  "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"Feed B\" href=\"/b.xml\">");

std::vector<QString> addresses(const std::vector<FeedPtr>& feeds) {
    std::vector<QString> result;
    for (const FeedPtr& feed : feeds) {
        const auto item = std::dynamic_pointer_cast<FeedItem>(feed);
        result.push_back(item ? item->vellumSession().url().path() : QStringLiteral("(group)"));
    }
    return result;
}

} // namespace

TEST_F(SheetTest, AFeedAddressIsSubscribedOnceAndTheSheetCloses) {
    typeAndSubmit(server.url("/feed.xml").toString(), "Mine");
    EXPECT_TRUE(itemPage().isProgressRunning());
    EXPECT_TRUE(itemPage().newFeedItem());
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));

    ASSERT_EQ(manager.feeds().size(), 1u);
    const auto added = std::dynamic_pointer_cast<FeedItem>(manager.feeds()[0]);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->vellumSession().url(), server.url("/feed.xml"));
    EXPECT_EQ(added->name(), "Mine");
    EXPECT_EQ(added->updateRate(), 5);
    EXPECT_TRUE(added->vellumSessionTimer()) << "an added subscription refreshes";
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(changes.added, 1);
    ASSERT_EQ(postedCount(notificationnames::newFeedDidAddFeed), 1);
    EXPECT_EQ(posted[0].second, static_cast<const Feed*>(added.get()));
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(itemPage().isProgressRunning());
    EXPECT_FALSE(itemPage().newFeedItem());
}

TEST_F(SheetTest, APageWithTwoFeedLinksLetsThePickerChooseAndAddsBothInRowOrder) {
    server.setRoute("/site.html", HttpResponseScript::ok(twoFeedLinks, "text/html"));
    typeAndSubmit(server.url("/site.html").toString());
    ASSERT_TRUE(waitUntil([&] { return itemPage().feedsPicker() && itemPage().feedsPicker()->isVisible(); }));
    FeedsPickerViewController* picker = itemPage().feedsPicker();
    EXPECT_EQ(picker->parentWidget(), window.get());
    EXPECT_EQ(picker->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(itemPage().isProgressRunning()) << "the spinner runs until the picker answers";

    QStandardItemModel& model = *picker->model();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.item(0)->text(), "Feed A");
    EXPECT_EQ(model.item(1)->text(), "Feed B");
    EXPECT_EQ(model.item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(model.item(1)->checkState(), Qt::Unchecked);

    // OK with nothing ticked: an alert, and the picker stays.
    press(*picker, "okButton");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "No feed selected!");
    EXPECT_EQ(alerts[0].mode, SheetAlertMode::applicationModal);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(manager.feeds().empty());

    model.item(1)->setCheckState(Qt::Checked);
    model.item(0)->setCheckState(Qt::Checked);
    const QPointer<FeedsPickerViewController> watched(picker);
    press(*picker, "okButton");
    EXPECT_EQ(addresses(manager.feeds()), (std::vector<QString>{"/a.xml", "/b.xml"}));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(changes.added, 2);
    ASSERT_EQ(postedCount(notificationnames::newFeedDidAddFeed), 2);
    EXPECT_EQ(posted[0].second, static_cast<const Feed*>(manager.feeds()[0].get()));
    EXPECT_EQ(posted[1].second, static_cast<const Feed*>(manager.feeds()[1].get()));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(itemPage().isProgressRunning());
    EXPECT_FALSE(itemPage().newFeedItem());
    ASSERT_TRUE(waitUntil([&] { return watched.isNull(); })) << "a picker is made for one use";
}

TEST_F(SheetTest, CancellingThePickerAddsNothingAndClosesBoth) {
    server.setRoute("/site.html", HttpResponseScript::ok(twoFeedLinks, "text/html"));
    typeAndSubmit(server.url("/site.html").toString());
    ASSERT_TRUE(waitUntil([&] { return itemPage().feedsPicker() && itemPage().feedsPicker()->isVisible(); }));
    FeedsPickerViewController* picker = itemPage().feedsPicker();
    picker->model()->item(0)->setCheckState(Qt::Checked);

    // Esc on the picker is its Cancel.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(picker, &escape);
    EXPECT_TRUE(manager.feeds().empty());
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(posted.empty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(itemPage().isProgressRunning());
    EXPECT_FALSE(itemPage().newFeedItem());
    EXPECT_FALSE(itemPage().showsCaution());
}

TEST_F(SheetTest, FailedProbesAlertShowTheCautionAndAddNothing) {
    server.setRoute("/plain.html", HttpResponseScript::ok(pageWithLinks(""), "text/html"));
    server.setRoute("/garbage",
                    HttpResponseScript::ok(QByteArray("\x01\x02\xff garbage {[<", 15), "text/plain"));
    const struct Row {
        const char* path;
        const char* message;
        SheetAlertMode mode;
    } rows[] = {
        {"/plain.html", "No Feeds Found!", SheetAlertMode::applicationModal},
        {"/missing.xml", "An error occured", SheetAlertMode::sheetOnKeyWindow},
        {"/garbage", "An error occured", SheetAlertMode::sheetOnKeyWindow},
    };
    for (const Row& row : rows) {
        alerts.clear();
        typeAndSubmit(server.url(row.path).toString());
        ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); })) << row.path;
        EXPECT_EQ(alerts[0].message, row.message) << row.path;
        EXPECT_EQ(alerts[0].mode, row.mode) << row.path;
        if (row.mode == SheetAlertMode::applicationModal) {
            EXPECT_EQ(alerts[0].information,
                      "Newsdrop could not find any feeds associated to " + server.url(row.path).toString());
        } else {
            EXPECT_EQ(alerts[0].information,
                      "Could not connect to or parse feed. Please check the URL is correct and try again.");
        }
        EXPECT_TRUE(window->isVisible()) << row.path;
        EXPECT_TRUE(itemPage().showsCaution()) << row.path;
        EXPECT_FALSE(itemPage().isProgressRunning()) << row.path;
        EXPECT_FALSE(itemPage().newFeedItem()) << row.path;
        EXPECT_TRUE(manager.feeds().empty()) << row.path;
        EXPECT_EQ(saves, 0);
        window->reject();
    }
    // The next showing starts clean.
    present(NewFeedWindowController::Kind::item());
    EXPECT_FALSE(itemPage().showsCaution());
}

TEST_F(SheetTest, AddressesThatGiveNoFeedAddressAlertBeforeAnyFetch) {
    const struct Row {
        const char* typed;
        const char* message;
        SheetAlertMode mode;
    } rows[] = {
        {"", "URL cannot be empty", SheetAlertMode::applicationModal},
        {"httpfeeds.example/p", "Invalid URL", SheetAlertMode::sheetOnViewWindow},
        {"   ", "Invalid URL", SheetAlertMode::sheetOnViewWindow},
    };
    for (const Row& row : rows) {
        alerts.clear();
        typeAndSubmit(QString::fromUtf8(row.typed));
        ASSERT_EQ(alerts.size(), 1u) << row.typed;
        EXPECT_EQ(alerts[0].message, row.message) << row.typed;
        EXPECT_EQ(alerts[0].mode, row.mode) << row.typed;
        EXPECT_FALSE(itemPage().newFeedItem()) << row.typed;
        EXPECT_FALSE(itemPage().isProgressRunning()) << row.typed;
        EXPECT_TRUE(window->isVisible()) << row.typed;
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SheetTest, EveryWayOfClosingDuringAProbeDropsIt) {
    serveSlowFeed(400);
    const struct Row {
        const char* how;
        std::function<void(NewFeedWindowController&, NewFeedItemViewController&)> close;
    } rows[] = {
        {"Cancel button",
         [](NewFeedWindowController&, NewFeedItemViewController& page) { press(page, "cancelButton"); }},
        {"Esc",
         [](NewFeedWindowController& sheet, NewFeedItemViewController&) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&sheet, &escape);
         }},
        {"title bar", [](NewFeedWindowController& sheet, NewFeedItemViewController&) { sheet.close(); }},
    };
    int requests = 0;
    for (const Row& row : rows) {
        typeAndSubmit(server.url("/slow.xml").toString());
        ASSERT_TRUE(waitUntil([&] { return server.hitCount("/slow.xml") > requests; })) << row.how;
        requests = server.hitCount("/slow.xml");
        row.close(*window, itemPage());
        EXPECT_FALSE(window->isVisible()) << row.how;
        EXPECT_FALSE(itemPage().newFeedItem()) << row.how;
        EXPECT_FALSE(itemPage().isProgressRunning()) << row.how;
    }
    // Long enough for every slow answer to have arrived.
    waitFor(800);
    EXPECT_TRUE(manager.feeds().empty());
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(saves, 0);
}

class EditSheetTest : public SheetTest {
  protected:
    EditSheetTest() {
        edited = FeedItem::create("Old", server.url("/feed.xml"), 60, {}, {}, environment().sessionFactory);
        manager.appendFeeds({edited});
        edited->startUpdating(false);
    }
    FeedItemPtr edited;
};

TEST_F(EditSheetTest, OKStoresNameAndRateAndRestartsWithAFetch) {
    present(NewFeedWindowController::Kind::item(edited));
    EXPECT_EQ(window->windowTitle(), "Edit Feed");
    EXPECT_FALSE(edited->vellumSessionTimer()) << "no refresh while the sheet is open";
    EXPECT_EQ(field(itemPage(), "nameTextField").text(), "Old");
    EXPECT_EQ(field(itemPage(), "urlTextField").text(), server.url("/feed.xml").toString());
    EXPECT_TRUE(field(itemPage(), "urlTextField").isReadOnly());
    auto& rate = field<QComboBox>(itemPage(), "refreshRatePopupButton");
    EXPECT_EQ(rate.currentData().toInt(), 60);

    field(itemPage(), "nameTextField").setText("New");
    rate.setCurrentIndex(rate.findData(180));
    press(itemPage(), "okButton");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(edited->name(), "New");
    EXPECT_EQ(edited->updateRate(), 180);
    EXPECT_TRUE(edited->vellumSessionTimer());
    EXPECT_TRUE(waitUntil([&] { return server.hitCount("/feed.xml") == 1; })) << "OK fetches at once";
    ASSERT_EQ(postedCount(notificationnames::newFeedDidUpdateFeed), 1);
    EXPECT_EQ(posted[0].second, static_cast<const Feed*>(edited.get()));
    EXPECT_EQ(changes.edited, 1);
    EXPECT_EQ(saves, 0);
}

TEST_F(EditSheetTest, EscRestartsTheTimerWithoutAFetchAndChangesNothing) {
    present(NewFeedWindowController::Kind::item(edited));
    field(itemPage(), "nameTextField").setText("Typed but cancelled");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(edited->vellumSessionTimer());
    EXPECT_EQ(edited->name(), "Old");
    testsupport::drainEvents();
    EXPECT_EQ(server.hitCount("/feed.xml"), 0);
    EXPECT_TRUE(posted.empty());
}

TEST_F(EditSheetTest, ARateTheListDoesNotOfferIsKept) {
    edited->setUpdateRate(2);
    present(NewFeedWindowController::Kind::item(edited));
    press(itemPage(), "okButton");
    EXPECT_EQ(edited->updateRate(), 2);
}

TEST_F(EditSheetTest, PresentingAgainWhileOpenCancelsWhatIsShownFirst) {
    present(NewFeedWindowController::Kind::item(edited));
    ASSERT_FALSE(edited->vellumSessionTimer());
    present(NewFeedWindowController::Kind::group());
    EXPECT_TRUE(edited->vellumSessionTimer()) << "the edited subscription got its timer back";
    EXPECT_EQ(window->currentChildViewController(), &groupPage());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "New Feed Group");

    // A probe under way is dropped the same way.
    serveSlowFeed(300);
    typeAndSubmit(server.url("/slow.xml").toString());
    ASSERT_TRUE(itemPage().newFeedItem());
    present(NewFeedWindowController::Kind::item(edited));
    EXPECT_FALSE(itemPage().newFeedItem());
    EXPECT_FALSE(itemPage().isProgressRunning());
    EXPECT_EQ(field(itemPage(), "nameTextField").text(), "Old");
    waitFor(600);
    EXPECT_EQ(manager.feeds().size(), 1u);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SheetTest, WithAnActiveWindowTheSheetIsWindowModalOnItElseAFloatingWindow) {
    present(NewFeedWindowController::Kind::item());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_EQ(window->windowModality(), Qt::NonModal);
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(window->windowTitle(), "New Feed");
    window->reject();

    QWidget browser;
    browser.show();
    present(NewFeedWindowController::Kind::item(), &browser);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), &browser);
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    window->reject();
    EXPECT_EQ(window->parentWidget(), nullptr) << "the shared window does not go with the one it sat on";
}
