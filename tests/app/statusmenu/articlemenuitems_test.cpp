/*
 * Tests the article items of the status menu: how titles are shortened, how marks and bold follow
 * preferences, which icon and action each item carries, and how the preview submenu behaves.
 * ArticleItemsFixture joins a FeedsManager, test defaults, a RecordingResponder and an optional
 * shared preview controller into a MenuBuildContext. Its make() builds and updates a
 * FeedItemArticlesMenuItemRepresentation over the given articles. The tests then emit the
 * submenus' aboutToShow and aboutToHide signals, or send real mouse and key events. They read back
 * the items, the actions the responder recorded, and the preview's text and the parent of its
 * view.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "VellumParser/vellumcontent.h"
#include "VellumParser/vellumenclosure.h"
#include "app/statusmenu/articlepreviewviewcontroller.h"
#include "app/statusmenu/feeditemarticlesmenuitemrepresentation.h"
#include "menutestsupport.h"
#include "model/feedsmanager.h"
#include "model/preferencekeys.h"
#include "support/eventloop.h"
#include "ui/representedobject.h"
#include "ui/statusicons.h"

TEST(ArticleMenuTitle, ShortensBeyondSixtyFourGraphemesAfterTrimming) {
    const QString family =
        QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    const QString accented = QString::fromUtf8("e\xCC\x81"); // e + combining acute: one character
    struct Row {
        const char* name;
        QString title;
        bool useShortNames;
        QString expected;
    } rows[] = {
        {"64 stays whole", QString(64, 'a'), true, QString(64, 'a')},
        {"65 is cut to 64 and dots", QString(65, 'a'), true, QString(64, 'a') + "..."},
        {"trimmed before counting", "\n  " + QString(64, 'a') + " \t", true, QString(64, 'a')},
        {"long but short names off", QString(70, 'a'), false, QString(70, 'a')},
        // Emoji sequences and combining marks count as one character each and are never split.
        {"64 emoji families stay", family.repeated(64), true, family.repeated(64)},
        {"65 emoji families", family.repeated(65), true, family.repeated(64) + "..."},
        {"combining marks", accented.repeated(65), true, accented.repeated(64) + "..."},
    };
    // SCOPED_TRACE attaches the row's name to any failure inside the loop.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(articleMenuTitle(row.title, row.useShortNames), row.expected);
    }
}

namespace {

struct ArticleItemsFixture {
    TestDefaults defaults;
    CountingSessions sessions;
    FeedsManager feedsManager;
    RecordingResponder responder;
    std::unique_ptr<ArticlePreviewViewController> preview;
    // The context asks for the preview through a callback at use time, so a test can set preview
    // after the fixture is built; while it is null, no preview is given.
    MenuBuildContext context{feedsManager, *defaults, &responder, [this] { return preview.get(); }};

    std::unique_ptr<FeedItemArticlesMenuItemRepresentation>
    make(const std::vector<FeedItemArticlePtr>& articles) {
        auto representation =
            std::make_unique<FeedItemArticlesMenuItemRepresentation>(context, articles, true);
        // update() fills in the titles and marks from the current defaults before the
        // representation is handed back.
        representation->update();
        return representation;
    }
};

} // namespace

TEST(ArticleMenuItems, MarksAndBoldFollowTheMarkPreferences) {
    ArticleItemsFixture f;
    FeedItemPtr feed = makeFeedItem(f.sessions, "Feed", {{"Unread"}, {"Read", true}});
    // Bold text for unread articles is allowed in every row below; only the two mark preferences
    // change between rows.
    f.defaults->setValue(preferencekeys::allowBoldTextForUnreadArticles, true);
    struct Row {
        bool markMenuItems;
        bool markWhenRead;
        const char* expected;
    } rows[] = {
        // Without marks: unread articles are bold, read ones plain, no check marks.
        {false, false, "Unread [bold]\nRead\n"},
        {true, false, "Unread [checked] [bold]\nRead\n"},
        // Both on: the read article takes the check mark and the unread look.
        {true, true, "Unread\nRead [checked] [bold]\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        f.defaults->setValue(preferencekeys::markMenuItems, row.markMenuItems);
        f.defaults->setValue(preferencekeys::markMenuItemsWhenRead, row.markWhenRead);
        // A new representation per row, so each one reads the preferences set just before it.
        auto representation = f.make(feed->articles());
        // Each dumped line is the title followed by its flags in brackets, one line per item.
        EXPECT_EQ(dumpMenu(*representation->submenu()), row.expected);
    }
}

TEST(ArticleMenuItems, ItemsCarryTheArticleTheActionAndTheRightIcon) {
    ArticleItemsFixture f;
    FeedItemPtr feed = makeFeedItem(f.sessions, "Feed", {{"Audio"}, {"Plain"}});
    // An audio enclosure on the first article gives it the audio icon, and the second article
    // falls back to the generic feed image.
    feed->articles()[0]->entry()->insertEnclosure(
        std::make_shared<VellumEnclosure>(QUrl("http://127.0.0.1/a.mp3"), 1, VellumEnclosure::Kind::audio));
    auto representation = f.make(feed->articles());
    // The submenu's opening is emitted as a real opening would be, before its items are read.
    emit representation->submenu()->aboutToShow();
    const QList<QAction*> items = representation->submenu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(representedArticle(items[0]), feed->articles()[0]);
    EXPECT_EQ(items[0]->menu(), nullptr); // previews are off
    // QIcon has no equality of its own, so icons are compared by rendering each one at 16 by 16
    // pixels.
    const auto pixels = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    EXPECT_EQ(pixels(items[0]->icon()), pixels(*bundledImage("feed_audio")));
    EXPECT_EQ(pixels(items[1]->icon()), pixels(*genericFeedImage()));

    // Triggering the second item records one showArticle whose action carries the second article.
    items[1]->trigger();
    ASSERT_EQ(f.responder.performed.size(), 1u);
    EXPECT_EQ(f.responder.performed[0].first, MenuAction::showArticle);
    EXPECT_EQ(representedArticle(f.responder.performed[0].second), feed->articles()[1]);
}

TEST(ArticleMenuItems, PreviewShowsTheArticleTextWhileItsSubmenuIsOpen) {
    ArticleItemsFixture f;
    f.defaults->setValue(preferencekeys::allowFeedArticlePreview, true);
    // Set after the fixture is built; the context's callback picks it up when the representation
    // is made.
    f.preview = std::make_unique<ArticlePreviewViewController>(*f.defaults);
    FeedItemPtr feed = makeFeedItem(f.sessions, "Feed", {{"With text"}, {"Without"}});
    feed->articles()[0]->entry()->setContent(
        std::make_shared<VellumContent>(VellumContent::MIMEType::raw, "<p>Hello <b>there</b></p>"));
    auto representation = f.make(feed->articles());
    const QList<QAction*> items = representation->submenu()->actions();
    EXPECT_EQ(items[0]->menu(), nullptr); // made when the menu holding the item opens
    emit representation->submenu()->aboutToShow();
    QMenu* first = items[0]->menu();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->actions().size(), 1);

    // Opening the item's submenu makes this representation the current preview user, loads the
    // article, and places the shared view inside that submenu.
    emit first->aboutToShow();
    EXPECT_EQ(representation->currentFeedBrowserArticleViewController(), f.preview.get());
    EXPECT_EQ(f.preview->feedItemArticle(), feed->articles()[0]);
    // The raw HTML content is shown as plain text, so the tags are gone and "Hello there" remains.
    EXPECT_EQ(f.preview->textView()->toPlainText().trimmed(), "Hello there");
    EXPECT_EQ(f.preview->view()->parent(), first);
    // Closing detaches the shared view and clears the current controller, while the submenu keeps
    // its single action for the next opening.
    emit first->aboutToHide();
    EXPECT_EQ(representation->currentFeedBrowserArticleViewController(), nullptr);
    EXPECT_EQ(f.preview->view()->parent(), nullptr);
    EXPECT_EQ(first->actions().size(), 1);

    // Missing content: an empty preview. A rebuild while a preview is open leaves
    // the shared view alive.
    QMenu* second = items[1]->menu();
    emit second->aboutToShow();
    // The second article has no content, so the shared view shows empty text.
    EXPECT_TRUE(f.preview->textView()->toPlainText().isEmpty());
    // A QPointer becomes null if its widget is deleted, so it shows whether destroying the
    // representation took the fixture-owned view with it.
    QPointer<QWidget> view = f.preview->view();
    representation.reset();
    EXPECT_TRUE(view);
}

// A feed that gives the full article and a short text previews the short text.
TEST(ArticleMenuItems, PreviewShowsTheSummaryBesideTheFullContent) {
    ArticleItemsFixture f;
    f.defaults->setValue(preferencekeys::allowFeedArticlePreview, true);
    f.preview = std::make_unique<ArticlePreviewViewController>(*f.defaults);
    FeedItemPtr feed = makeFeedItem(f.sessions, "Feed", {{"Both"}});
    const auto& entry = feed->articles()[0]->entry();
    entry->setContent(
        std::make_shared<VellumContent>(VellumContent::MIMEType::raw, "<p>The whole article</p>"));
    // With both a summary and content set, the preview shows the summary.
    entry->setSummary(std::make_shared<VellumContent>(VellumContent::MIMEType::raw, "<p>Short</p>"));
    auto representation = f.make(feed->articles());
    emit representation->submenu()->aboutToShow();
    QMenu* item = representation->submenu()->actions()[0]->menu();
    ASSERT_TRUE(item);
    emit item->aboutToShow();
    EXPECT_EQ(f.preview->textView()->toPlainText().trimmed(), "Short");
}

TEST(ArticleMenuItems, CustomPreviewFontSizeIsKeptWhenAlreadyEqual) {
    TestDefaults defaults;
    ArticlePreviewViewController preview(*defaults);
    defaults->setValue(preferencekeys::useCustomFontSizeForPreview, true);
    defaults->setValue(preferencekeys::customFontSizeForPreview, 17.5);
    // The custom size is applied from the preferences, here 17.5 points.
    preview.applyPreviewFont();
    EXPECT_EQ(preview.textView()->font().pointSizeF(), 17.5);
    QFont font = preview.textView()->font();
    font.setFamily("Sans Serif");
    preview.textView()->setFont(font);
    // The size already equals the custom one, so this second call leaves the font untouched and
    // the family set in between survives.
    preview.applyPreviewFont();
    EXPECT_EQ(preview.textView()->font().family(), "Sans Serif");
}

namespace {

void sendMouse(QWidget* widget, QEvent::Type type, QPoint at) {
    // A move carries no changing button but reports the left button as held; a press reports the
    // left button going down; a release reports it going up with no button held afterwards.
    QMouseEvent event(type, at, widget->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the event at once, without going through the event queue.
    QApplication::sendEvent(widget, &event);
}

} // namespace

// QMenu only opens the submenu of an item that has one, so an article with a
// preview could never be chosen: clicks and Return reached no action.
TEST(ArticleMenuItems, ClickOrReturnChoosesAnArticleWhileHoverOpensItsPreview) {
    ArticleItemsFixture f;
    f.defaults->setValue(preferencekeys::allowFeedArticlePreview, true);
    f.preview = std::make_unique<ArticlePreviewViewController>(*f.defaults);
    FeedItemPtr feed = makeFeedItem(f.sessions, "Feed", {{"First"}, {"Second"}});
    auto representation = f.make(feed->articles());
    QMenu* menu = representation->submenu();

    // The same check is run once with a mouse click and once with the Return key.
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Return" : "click");
        f.responder.performed.clear();
        menu->popup(QPoint(20, 20));
        // The popup becomes visible only after its events are processed.
        testsupport::drainEvents();
        ASSERT_TRUE(menu->isVisible());
        QAction* second = menu->actions().at(1);
        ASSERT_TRUE(second->menu()) << "the preview is there to hover";
        const QPoint at = menu->actionGeometry(second).center();
        // Hovering over the item's centre makes it the menu's active action, which the Return key
        // then acts on.
        sendMouse(menu, QEvent::MouseMove, at);
        ASSERT_EQ(menu->activeAction(), second);
        if (byKey) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &press);
        } else {
            sendMouse(menu, QEvent::MouseButtonPress, at);
            sendMouse(menu, QEvent::MouseButtonRelease, at);
        }
        testsupport::drainEvents();
        ASSERT_EQ(f.responder.performed.size(), 1u);
        EXPECT_EQ(f.responder.performed[0].first, MenuAction::showArticle);
        EXPECT_EQ(representedArticle(f.responder.performed[0].second), feed->articles()[1]);
        // Choosing the article closes the menu as well as recording the action.
        EXPECT_FALSE(menu->isVisible());
    }

    // Hovering alone opens the preview and chooses nothing.
    f.responder.performed.clear();
    menu->popup(QPoint(20, 20));
    testsupport::drainEvents();
    QAction* first = menu->actions().at(0);
    ASSERT_TRUE(first->menu());
    sendMouse(menu, QEvent::MouseMove, menu->actionGeometry(first).center());
    // QMenu opens a hovered submenu after a delay, so the test polls for it instead of checking at
    // once.
    testsupport::waitUntil([&] { return first->menu() && first->menu()->isVisible(); });
    EXPECT_TRUE(first->menu()->isVisible());
    EXPECT_EQ(f.preview->feedItemArticle(), feed->articles()[0]);
    EXPECT_TRUE(f.responder.performed.empty());
    // Hidden and drained so no open menu outlives the test.
    menu->hide();
    testsupport::drainEvents();
}
