#include <QButtonGroup>
#include <QLayout>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "browser/opml/opmlexportaccessoryview.h"

namespace {

QRadioButton* arranged(const OPMLExportAccessoryView& view, int index) {
    return qobject_cast<QRadioButton*>(view.exportStackView()->layout()->itemAt(index)->widget());
}

} // namespace

TEST(OPMLExportAccessoryView, TheTwoOptionsTickOneAnotherOff) {
    OPMLExportAccessoryView view;
    ASSERT_EQ(view.findChild<QWidget*>("exportStackView"), view.exportStackView());
    ASSERT_TRUE(arranged(view, 0) && arranged(view, 1));
    EXPECT_TRUE(arranged(view, 0)->isChecked()); // a flat list unless asked
    EXPECT_FALSE(view.keepsGroups());

    arranged(view, 1)->click();
    EXPECT_FALSE(arranged(view, 0)->isChecked());
    EXPECT_TRUE(view.keepsGroups());
    arranged(view, 0)->click();
    EXPECT_FALSE(arranged(view, 1)->isChecked());
    EXPECT_FALSE(view.keepsGroups());
}

TEST(OPMLExportAccessoryView, OnlyTheFirstTwoArrangedSubviewsCount) {
    OPMLExportAccessoryView view;
    // A third ticked button (with the first two off) is not read.
    auto* extra = new QRadioButton("extra", view.exportStackView());
    view.exportStackView()->layout()->addWidget(extra);
    arranged(view, 1)->click();
    extra->click();
    ASSERT_FALSE(arranged(view, 0)->isChecked());
    ASSERT_TRUE(arranged(view, 1)->isChecked()); // not in the options' group
    EXPECT_TRUE(view.keepsGroups());
    arranged(view, 1)->group()->setExclusive(false);
    arranged(view, 1)->setChecked(false);
    EXPECT_FALSE(view.keepsGroups());

    // Without the stack there is nothing to read: a flat list.
    arranged(view, 1)->setChecked(true);
    delete view.exportStackView();
    EXPECT_EQ(view.exportStackView(), nullptr);
    EXPECT_FALSE(view.keepsGroups());
}
