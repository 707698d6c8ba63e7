/*
 * A dialog of checkable rows, one per feed item, kept in the same order as m_feedItems. Its OK and
 * Cancel buttons report to a delegate, then close the delegate's sheet and the dialog itself. Rows
 * map to items by index, so setFeedItems rebuilds the whole model on each call.
 */
#include "browser/addfeed/feedspickerviewcontroller.h"

#include <QLabel>
#include <QListView>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "browser/addfeed/feedspickerviewcontrollerdelegate.h"
#include "browser/addfeed/newfeedenvironment.h"
#include "browser/addfeed/newfeedsheetpage.h"
#include "browser/addfeed/sheetbuttons.h"
#include "ui/localizedstrings.h"

FeedsPickerViewController::FeedsPickerViewController(SheetAlertPresenter presentAlert, QWidget* parent)
    : QDialog(parent), m_presentAlert(std::move(presentAlert)), m_feedsTableView(new QListView(this)),
      m_model(new QStandardItemModel(this)) {
    setObjectName(QStringLiteral("FeedsPickerViewController"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(localizedString(QStringLiteral("Select Feeds")));
    m_feedsTableView->setObjectName(QStringLiteral("feedsTableView"));
    m_feedsTableView->setModel(m_model);
    // With no selection, the check boxes are the only state a click changes.
    m_feedsTableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_feedsTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_feedsTableView->setUniformItemSizes(true);
    m_feedsTableView->setMinimumSize(360, 180);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(localizedString(QStringLiteral("Select the feeds to subscribe to:")), this));
    layout->addWidget(m_feedsTableView);
    layout->addLayout(sheetButtonRow(
        *this, [this] { confirmSelection(); }, [this] { cancelSelection(); }));
}

void FeedsPickerViewController::setFeedItems(std::vector<FeedItemPtr> feedItems) {
    m_feedItems = std::move(feedItems);
    // Clearing drops any earlier rows, so that row i again matches m_feedItems[i].
    m_model->clear();
    for (const FeedItemPtr& item : m_feedItems) {
        auto* row = new QStandardItem(item->name());
        row->setCheckable(true);
        row->setCheckState(Qt::Unchecked);
        row->setEditable(false);
        // The tooltip shows the feed's address, which the row name alone may not reveal.
        row->setToolTip(item->vellumSession().url().toString());
        m_model->appendRow(row);
    }
}

void FeedsPickerViewController::setDelegate(FeedsPickerViewControllerDelegate* delegate, QWidget* view) {
    m_delegate = delegate;
    m_delegateView = view;
}

void FeedsPickerViewController::confirmSelection() {
    std::vector<FeedItemPtr> ticked;
    // Both bounds keep the index inside the two lists. For example, with 3 rows and 2 items, only
    // rows 0 and 1 are read.
    for (int row = 0; row < m_model->rowCount() && row < static_cast<int>(m_feedItems.size()); ++row) {
        if (m_model->item(row)->checkState() == Qt::Checked)
            ticked.push_back(m_feedItems[static_cast<size_t>(row)]);
    }
    // With nothing ticked, an application-modal alert asks for a choice, and the dialog stays
    // open.
    if (ticked.empty()) {
        m_presentAlert({localizedString(QStringLiteral("No feed selected!")),
                        localizedString(QStringLiteral("Please select a feed to continue.")),
                        {}},
                       SheetAlertMode::applicationModal, this);
        return;
    }
    // m_delegateView is a QPointer, so it reads null once the delegate's page is deleted, and the
    // delegate is then not called.
    if (m_delegateView) {
        m_delegate->addFeedItems(ticked);
        // This is checked again because addFeedItems runs the delegate's own code, which may have
        // destroyed the page.
        if (m_delegateView)
            dismissSheet(*m_delegateView, QDialog::Accepted);
    }
    // This runs whether or not a delegate was reached, so the dialog always closes after a
    // non-empty choice.
    done(QDialog::Accepted);
}

void FeedsPickerViewController::cancelSelection() {
    if (m_delegateView) {
        // An empty list tells the delegate that the picker ended with nothing chosen.
        m_delegate->addFeedItems({});
        if (m_delegateView)
            dismissSheet(*m_delegateView, QDialog::Rejected);
    }
    done(QDialog::Rejected);
}
