/*
 * Tests FeedsPickerViewController on its own, with a widget standing in for the sheet. Pressing OK
 * hands the ticked feeds to the delegate, closes the sheet and lets the picker delete itself. A
 * tick on a row scrolled out of view still counts, since rows are never selected. If the sheet is
 * deleted before OK, the picker only closes.
 */
#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include "browser/addfeed/feedspickerviewcontroller.h"
#include "browser/addfeed/feedspickerviewcontrollerdelegate.h"
#include "support/eventloop.h"

namespace {

// Records what the picker hands back, and stands in for the sheet's page.
class RecordingSheet : public QWidget, public FeedsPickerViewControllerDelegate {
  public:
    // Each OK appends one answer, so the number of answers shows how many times the picker
    // replied.
    void addFeedItems(const std::vector<FeedItemPtr>& feedItems) override { answers.push_back(feedItems); }
    std::vector<std::vector<FeedItemPtr>> answers;
};

// Items with distinct names and addresses, all refreshing at 30.
std::vector<FeedItemPtr> feedItems(int count) {
    std::vector<FeedItemPtr> items;
    for (int i = 0; i < count; ++i)
        items.push_back(FeedItem::create(QStringLiteral("Feed %1").arg(i),
                                         QUrl(QStringLiteral("http://127.0.0.1/%1.xml").arg(i)), 30, {}, {}));
    return items;
}

void press(QWidget& dialog, const char* name) {
    // Buttons are found by their object name, so the names passed in must be the ones the picker
    // gives its buttons.
    dialog.findChild<QPushButton*>(QString::fromLatin1(name))->click();
}

} // namespace

TEST(FeedsPicker, ATickScrolledOutOfViewStillCounts) {
    RecordingSheet sheet;
    sheet.show();
    const auto items = feedItems(50);
    // A QPointer shows when the picker has deleted itself.
    QPointer<FeedsPickerViewController> picker = new FeedsPickerViewController({}, &sheet);
    picker->setFeedItems(items);
    // The same widget serves as both the delegate and the sheet page that OK closes.
    picker->setDelegate(&sheet, &sheet);
    // Fifty rows in 150 pixels overflow the list, so scrolling to the bottom takes row 0 out of
    // view.
    picker->resize(300, 150);
    picker->open();

    QListView& list = *picker->findChild<QListView*>("feedsTableView");
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::NoSelection) << "rows are never selected";
    picker->model()->item(0)->setCheckState(Qt::Checked);
    list.scrollToBottom();
    testsupport::drainEvents();
    // Row 0 must be outside the viewport before OK, so the answer can only come from the model's
    // check states.
    EXPECT_FALSE(list.viewport()->rect().intersects(list.visualRect(picker->model()->index(0, 0))));

    press(*picker, "okButton");
    ASSERT_EQ(sheet.answers.size(), 1u);
    ASSERT_EQ(sheet.answers[0].size(), 1u);
    EXPECT_EQ(sheet.answers[0][0], items[0]);
    EXPECT_FALSE(sheet.isVisible()) << "OK closes the sheet too";
    // The picker is deleted after the press returns, so its deletion is polled.
    ASSERT_TRUE(testsupport::waitUntil([&] { return picker.isNull(); }));
}

TEST(FeedsPicker, ASheetThatIsGoneOnlyClosesThePicker) {
    auto* sheet = new RecordingSheet;
    // No parent, so deleting the sheet does not take the picker with it.
    QPointer<FeedsPickerViewController> picker = new FeedsPickerViewController;
    picker->setFeedItems(feedItems(2));
    picker->setDelegate(sheet, sheet);
    picker->show();
    delete sheet;
    picker->model()->item(1)->setCheckState(Qt::Checked);
    press(*picker, "okButton");
    // The sheet is gone, so nothing can be recorded. The test asks only that the picker closes and
    // deletes itself.
    ASSERT_TRUE(testsupport::waitUntil([&] { return picker.isNull(); }));
}
