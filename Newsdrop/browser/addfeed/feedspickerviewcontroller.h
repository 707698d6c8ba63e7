#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>
#include <vector>

#include "browser/addfeed/newfeedenvironment.h"
#include "model/feeditem.h"

class FeedsPickerViewControllerDelegate;
class QListView;
class QStandardItemModel;

// Lists the feeds a web page links to, each with a check box, all unticked. OK
// hands the ticked ones to the delegate, Cancel (or closing) an empty list; both
// close the delegate's sheet and this dialog. A new one is made for each use and
// deletes itself once closed. The ticks live in the model, so rows out of view count.
class FeedsPickerViewController : public QDialog {
    Q_OBJECT
  public:
    explicit FeedsPickerViewController(SheetAlertPresenter presentAlert = presentSheetAlert,
                                       QWidget* parent = nullptr);

    [[nodiscard]] const std::vector<FeedItemPtr>& feedItems() const { return m_feedItems; }
    void setFeedItems(std::vector<FeedItemPtr> feedItems);
    // `view` is the delegate's own page; the delegate is reached only while it lives.
    void setDelegate(FeedsPickerViewControllerDelegate* delegate, QWidget* view);

    virtual void confirmSelection();
    virtual void cancelSelection();

    [[nodiscard]] QListView* feedsTableView() const { return m_feedsTableView; }
    [[nodiscard]] QStandardItemModel* model() const { return m_model; }

    // Esc and the window's close button cancel.
    void reject() override { cancelSelection(); }

  private:
    SheetAlertPresenter m_presentAlert;

    std::vector<FeedItemPtr> m_feedItems;
    FeedsPickerViewControllerDelegate* m_delegate = nullptr;
    QPointer<QWidget> m_delegateView;
    QListView* m_feedsTableView;
    QStandardItemModel* m_model;
};
