/*
 * Tests the feed kind of the new-feed sheet against the fixture's HTTP server. Submitting an
 * address starts a probe. A feed becomes one saved, refreshing subscription. A page with several
 * feed links opens a window-modal picker whose ticks are added in row order. Failures raise alerts
 * and show a caution while the sheet stays open, and text that gives no address alerts before any
 * request. Every way of closing drops a running probe. Editing stops the subscription's timer
 * while the sheet is open and restarts it on close, with a fetch only after OK. Further tests
 * cover modality, tab order, Return on the shown page and addresses already in the library.
 */
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTest>

#include "model/feedgroup.h"
#include "sheetfixture.h"
#include "model/notificationnames.h"

using testsupport::HttpResponseScript;
using testsupport::waitUntil;

namespace {

// A minimal HTML page with the given link markup in its head.
QByteArray pageWithLinks(const QByteArray& links) {
    return "<!DOCTYPE html><html><head><title>Site</title>" + links + "</head><body>Hello</body></html>";
}

const QByteArray twoFeedLinks =
    pageWithLinks("<link rel=\"alternate\" type=\"application/rss+xml\" title=\"Feed A\" href=\"/a.xml\">"
                  "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"Feed B\" href=\"/b.xml\">");

// The path of each subscription's address, or "(group)" for anything else, so that order and
// content can be compared.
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
    // Just after submitting, the probe is under way and holds a pending new item.
    EXPECT_TRUE(itemPage().isProgressRunning());
    EXPECT_TRUE(itemPage().newFeedItem());
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));

    ASSERT_EQ(manager.feeds().size(), 1u);
    const auto added = std::dynamic_pointer_cast<FeedItem>(manager.feeds()[0]);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->vellumSession().url(), server.url("/feed.xml"));
    EXPECT_EQ(added->name(), "Mine");
    // No rate was passed to typeAndSubmit here, and the new subscription refreshes at 5.
    EXPECT_EQ(added->updateRate(), 5);
    EXPECT_TRUE(added->vellumSessionTimer()) << "an added subscription refreshes";
    // Unlike a new group, an added subscription is saved once.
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
    // A rate of 60 is shown on the sheet; the picked feeds must take it.
    typeAndSubmit(server.url("/site.html").toString(), {}, 60);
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

    // Ticked in reverse order, yet the feeds are added in row order, a then b.
    model.item(1)->setCheckState(Qt::Checked);
    model.item(0)->setCheckState(Qt::Checked);
    const QPointer<FeedsPickerViewController> watched(picker);
    press(*picker, "okButton");
    EXPECT_EQ(addresses(manager.feeds()), (std::vector<QString>{"/a.xml", "/b.xml"}));
    for (const FeedItemPtr& item : FeedsManager::feedItems(manager.feeds()))
        EXPECT_EQ(item->updateRate(), 60) << "picked feeds refresh at the rate the sheet showed";
    // Two feeds from one pick are saved once.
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
    // Cancelling the picker also closes the sheet and clears the probe state.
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
    // The length is passed explicitly so that every byte of the body is served.
    server.setRoute("/garbage",
                    HttpResponseScript::ok(QByteArray("\x01\x02\xff garbage {[<", 15), "text/plain"));
    HttpResponseScript notFoundPage = HttpResponseScript::ok(pageWithLinks(""), "text/html");
    notFoundPage.status = 404;
    server.setRoute("/gone.html", notFoundPage);
    HttpResponseScript serverError = HttpResponseScript::ok("<html><body>Oops</body></html>", "text/html");
    serverError.status = 500;
    server.setRoute("/broken.xml", serverError);
    // The sentence shared by every error alert's information.
    const QString checkTheUrl = "Please check the URL is correct and try again.";
    const struct Row {
        const char* path;
        const char* message;
        QString information; // empty: the no-feeds text with the address
        SheetAlertMode mode;
    } rows[] = {
        {"/plain.html", "No Feeds Found!", {}, SheetAlertMode::applicationModal},
        {"/garbage", "An error occurred", "Could not connect to or parse feed. " + checkTheUrl,
         SheetAlertMode::sheetOnKeyWindow},
        // An error page says what the server answered, whatever its body held.
        {"/missing.xml", "An error occurred", "The server answered 404 Not Found. " + checkTheUrl,
         SheetAlertMode::sheetOnKeyWindow},
        {"/gone.html", "An error occurred", "The server answered 404 Not Found. " + checkTheUrl,
         SheetAlertMode::sheetOnKeyWindow},
        {"/broken.xml", "An error occurred", "The server answered 500 Internal Server Error. " + checkTheUrl,
         SheetAlertMode::sheetOnKeyWindow},
    };
    for (const Row& row : rows) {
        // The same window is reused for every row, so earlier alerts are cleared first.
        alerts.clear();
        typeAndSubmit(server.url(row.path).toString());
        ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); })) << row.path;
        EXPECT_EQ(alerts[0].message, row.message) << row.path;
        EXPECT_EQ(alerts[0].mode, row.mode) << row.path;
        EXPECT_EQ(alerts[0].information,
                  row.information.isEmpty()
                      ? "Newsdrop could not find any feeds associated to " + server.url(row.path).toString()
                      : row.information)
            << row.path;
        EXPECT_TRUE(window->isVisible()) << row.path;
        EXPECT_TRUE(itemPage().showsCaution()) << row.path;
        EXPECT_FALSE(itemPage().isProgressRunning()) << row.path;
        EXPECT_FALSE(itemPage().newFeedItem()) << row.path;
        EXPECT_TRUE(manager.feeds().empty()) << row.path;
        EXPECT_EQ(saves, 0);
        // Closes the sheet before the next row submits again.
        window->reject();
    }
    // The next showing starts clean.
    present(NewFeedWindowController::Kind::item());
    EXPECT_FALSE(itemPage().showsCaution());
}

// An empty field gets its own message and mode; text that gives no feed address gets "Invalid URL"
// on the view's window.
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
    // None of the rows sent a request.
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
        // Waits until this row's request has reached the server, so the close happens while the
        // probe is running. requests carries the count across rows.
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
        // Gives the subscription a running timer. The later hit counts show that no fetch comes
        // from this start.
        edited->startUpdating(false);
    }
    FeedItemPtr edited;
};

TEST_F(EditSheetTest, OKStoresNameAndRateAndRestartsWithAFetch) {
    present(NewFeedWindowController::Kind::item(edited));
    EXPECT_EQ(window->windowTitle(), "Edit Feed");
    // Presenting the edit sheet stopped the subscription's timer.
    EXPECT_FALSE(edited->vellumSessionTimer()) << "no refresh while the sheet is open";
    EXPECT_EQ(field(itemPage(), "nameTextField").text(), "Old");
    EXPECT_EQ(field(itemPage(), "urlTextField").text(), server.url("/feed.xml").toString());
    EXPECT_TRUE(field(itemPage(), "urlTextField").isReadOnly());
    auto& rate = field<QComboBox>(itemPage(), "refreshRatePopupButton");
    EXPECT_EQ(rate.currentData().toInt(), 60);

    field(itemPage(), "nameTextField").setText("New");
    // Selects the entry whose data is 180.
    rate.setCurrentIndex(rate.findData(180));
    press(itemPage(), "okButton");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(edited->name(), "New");
    EXPECT_EQ(edited->updateRate(), 180);
    EXPECT_TRUE(edited->vellumSessionTimer());
    // Exactly one request: OK restarts the subscription with an immediate fetch.
    EXPECT_TRUE(waitUntil([&] { return server.hitCount("/feed.xml") == 1; })) << "OK fetches at once";
    ASSERT_EQ(postedCount(notificationnames::newFeedDidUpdateFeed), 1);
    EXPECT_EQ(posted[0].second, static_cast<const Feed*>(edited.get()));
    EXPECT_EQ(changes.edited, 1);
    // Edits are not saved by the sheet.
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
    // After the drain still no request: Esc restored the timer without fetching.
    EXPECT_EQ(server.hitCount("/feed.xml"), 0);
    EXPECT_TRUE(posted.empty());
}

TEST_F(EditSheetTest, ARateTheListDoesNotOfferIsKept) {
    // 2 is not among the list's entries; OK keeps it instead of taking the list's current value.
    edited->setUpdateRate(2);
    present(NewFeedWindowController::Kind::item(edited));
    press(itemPage(), "okButton");
    EXPECT_EQ(edited->updateRate(), 2);
}

TEST_F(EditSheetTest, PresentingAgainWhileOpenCancelsWhatIsShownFirst) {
    present(NewFeedWindowController::Kind::item(edited));
    ASSERT_FALSE(edited->vellumSessionTimer());
    // Showing another kind cancels the edit, which gives the timer back just as Esc does.
    present(NewFeedWindowController::Kind::group());
    EXPECT_TRUE(edited->vellumSessionTimer()) << "the edited subscription got its timer back";
    EXPECT_EQ(window->currentChildViewController(), &groupPage());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "New Feed Group");

    // A probe under way is dropped the same way.
    serveSlowFeed(300);
    typeAndSubmit(server.url("/slow.xml").toString());
    ASSERT_TRUE(itemPage().newFeedItem());
    // Presenting the edit again drops the probe and fills the fields from the edited subscription.
    present(NewFeedWindowController::Kind::item(edited));
    EXPECT_FALSE(itemPage().newFeedItem());
    EXPECT_FALSE(itemPage().isProgressRunning());
    EXPECT_EQ(field(itemPage(), "nameTextField").text(), "Old");
    // Waits past the slow answer; the dropped probe must not have added a second feed.
    waitFor(600);
    EXPECT_EQ(manager.feeds().size(), 1u);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SheetTest, WithAnActiveWindowTheSheetIsWindowModalOnItElseAFloatingWindow) {
    present(NewFeedWindowController::Kind::item());
    EXPECT_TRUE(window->isVisible());
    // Without a parent the sheet is a top-level window that stays on top, is not modal and has no
    // close button.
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
    // Rejecting clears the parent, so the next showing can float or sit on another window.
    EXPECT_EQ(window->parentWidget(), nullptr) << "the shared window does not go with the one it sat on";
}

TEST_F(SheetTest, ReturnIsOKOnThePageShownAndTabGoesInReadingOrder) {
    present(NewFeedWindowController::Kind::item());
    QWidget& page = itemPage();
    QStringList order;
    QWidget* start = &field(page, "urlTextField");
    // Walks the whole focus chain once from the URL field, keeping the widgets on the page that
    // tab can reach and that are visible.
    for (QWidget* widget = start;;) {
        if ((widget->focusPolicy() & Qt::TabFocus) && page.isAncestorOf(widget) && widget->isVisibleTo(&page))
            order << widget->objectName();
        widget = widget->nextInFocusChain();
        if (widget == start)
            break;
    }
    EXPECT_EQ(order, QStringList({"urlTextField", "nameTextField", "refreshRatePopupButton", "cancelButton",
                                  "okButton"}));
    window->reject();

    // The pages share one window; each showing makes its own OK the default.
    serveSlowFeed(300);
    // The feed page is shown again after the group page, to check that Return follows whichever
    // page is current.
    for (const char* kind : {"feed", "group", "feed again"}) {
        SCOPED_TRACE(kind);
        const bool isGroup = QString(kind) == "group";
        present(isGroup ? NewFeedWindowController::Kind::group() : NewFeedWindowController::Kind::item());
        QWidget& shown = isGroup ? static_cast<QWidget&>(groupPage()) : itemPage();
        const char* typedInto = isGroup ? "nameTextField" : "urlTextField";
        field(shown, typedInto).setText(isGroup ? "Science" : server.url("/slow.xml").toString());
        // Return in the field triggers the shown page's OK. For a feed that starts the slow probe,
        // and for a group it adds the group at once.
        QTest::keyClick(&field(shown, typedInto), Qt::Key_Return);
        if (isGroup) {
            EXPECT_FALSE(window->isVisible());
            ASSERT_EQ(manager.feeds().size(), 1u);
            EXPECT_EQ(manager.feeds()[0]->name(), "Science");
        } else {
            EXPECT_TRUE(itemPage().newFeedItem()) << "Return started the probe";
            EXPECT_TRUE(window->isVisible());
            // Dropping the running probe before the next showing.
            window->reject();
        }
    }
}

TEST_F(SheetTest, AnAddressAlreadyInTheLibraryIsSelectedAndExplainedNotAddedAgain) {
    const FeedItemPtr existing =
        FeedItem::create("Alpha News", server.url("/feed.xml"), 30, {}, {}, environment().sessionFactory);
    auto group = std::make_shared<FeedGroup>("G");
    // The existing subscription sits inside a group, so the library is searched below its top
    // level.
    group->insertChild(existing, 0);
    manager.appendFeeds({group});
    server.setRoute("/one.html", HttpResponseScript::ok(pageWithLinks("<link rel=\"alternate\" "
                                                                      "type=\"application/rss+xml\" "
                                                                      "href=\"/feed.xml\">"),
                                                        "text/html"));
    server.setRoute("/two.html", HttpResponseScript::ok(
                                     pageWithLinks("<link rel=\"alternate\" type=\"application/rss+xml\" "
                                                   "title=\"Alpha\" href=\"/feed.xml\">"
                                                   "<link rel=\"alternate\" type=\"application/rss+xml\" "
                                                   "title=\"Beta\" href=\"/b.xml\">"),
                                     "text/html"));
    const QString told = "“Alpha News” is already in your library, so it was not added again.";
    const struct Row {
        const char* how;
        QString typed;
        std::vector<int> ticks; // rows ticked in the picker, when one shows
        std::vector<QString> added;
        bool selectsExisting;
        bool fetchesTheAddress;
    } rows[] = {
        // Typed again, without its scheme: found before any fetch.
        {"typed", server.url("/feed.xml").toString().mid(7), {}, {}, true, false},
        {"a page whose one feed is it", server.url("/one.html").toString(), {}, {}, true, true},
        // Ticked beside a new one: the new one is added (and shown), this one is not.
        {"ticked in the picker", server.url("/two.html").toString(), {0, 1}, {"/b.xml"}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        alerts.clear();
        shownFeeds.clear();
        posted.clear();
        // The baseline for whether this row fetched /feed.xml itself.
        const int hits = server.hitCount("/feed.xml");
        typeAndSubmit(row.typed);
        if (!row.ticks.empty()) {
            ASSERT_TRUE(
                waitUntil([&] { return itemPage().feedsPicker() && itemPage().feedsPicker()->isVisible(); }));
            for (const int tick : row.ticks)
                itemPage().feedsPicker()->model()->item(tick)->setCheckState(Qt::Checked);
            press(*itemPage().feedsPicker(), "okButton");
        }
        ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); }));
        EXPECT_EQ(alerts[0].message, "Already subscribed");
        EXPECT_EQ(alerts[0].information, told);
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(itemPage().isProgressRunning());
        // shownFeeds records what the feeds browser was asked to select. Only the rows where
        // nothing new was added select the existing subscription.
        EXPECT_EQ(shownFeeds, row.selectsExisting ? std::vector<FeedPtr>{existing} : std::vector<FeedPtr>{});
        // The typed row and the picked row find the duplicate without requesting /feed.xml; only
        // the one-link page fetches it.
        EXPECT_EQ(server.hitCount("/feed.xml") > hits, row.fetchesTheAddress);
        std::vector<QString> added = addresses(manager.feeds());
        // The first top-level entry is always the group.
        added.erase(added.begin()); // the group
        EXPECT_EQ(added, row.added);
        EXPECT_EQ(postedCount(notificationnames::newFeedDidAddFeed), static_cast<int>(row.added.size()));
        EXPECT_EQ(group->feeds().size(), 1u);
        // Deletes everything the row added, so that the next row starts with only the group and
        // its subscription.
        for (const FeedPtr& feed : manager.feeds()) {
            if (feed != group)
                manager.deleteFeed(feed, nullptr);
        }
    }
}
