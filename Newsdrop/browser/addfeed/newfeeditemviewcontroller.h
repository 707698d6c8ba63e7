#pragma once

#include <QPointer>
#include <memory>
#include <vector>

#include "browser/addfeed/feedspickerviewcontroller.h"
#include "browser/addfeed/feedspickerviewcontrollerdelegate.h"
#include "browser/addfeed/newfeedenvironment.h"
#include "browser/addfeed/newfeedsheetpage.h"
#include "model/feeditem.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The feed page of the new-feed window: subscribes to a typed address by probing
// it (a feed is added, a page with feed links opens the picker, a failure an
// alert), or edits a subscription's name and refresh rate. Main thread only.
class NewFeedItemViewController : public NewFeedSheetPage, public FeedsPickerViewControllerDelegate {
    Q_OBJECT
  public:
    explicit NewFeedItemViewController(NewFeedEnvironment environment, QWidget* parent = nullptr);
    ~NewFeedItemViewController() override;

    // The subscription to edit; none adds one.
    [[nodiscard]] const FeedItemPtr& feedItem() const { return m_feedItem; }
    void setFeedItem(FeedItemPtr item) { m_feedItem = std::move(item); }

    virtual void refreshFields();
    virtual void submit();
    void cancel() override;
    [[nodiscard]] virtual bool validateInput();
    void addFeedItems(const std::vector<FeedItemPtr>& feedItems) override;
    virtual void finishProgress(bool failed);

    [[nodiscard]] const FeedItemPtr& newFeedItem() const { return m_newFeedItem; }
    [[nodiscard]] bool isProgressRunning() const;
    [[nodiscard]] bool showsCaution() const;
    // The picker open for this sheet, if any.
    [[nodiscard]] FeedsPickerViewController* feedsPicker() const { return m_picker; }

    // Each refresh rate offered, in minutes.
    static constexpr int refreshRates[] = {5, 10, 15, 30, 60, 180, 360, 720, 1440};

  protected:
    void viewWillAppear() override { refreshFields(); }
    void viewDidDisappear() override;

  private:
    class ProbeDelegate;
    friend class ProbeDelegate;

    void probeDidFinishParsing(const FeedItemPtr& item);
    void probeDidDiscoverFeedItems(const std::vector<FeedItemPtr>& feedItems);
    void probeDidFail();
    // Selects the first of `existing` when `select`, and says they were not added again.
    void tellAlreadySubscribed(const std::vector<FeedItemPtr>& existing, bool select);
    void showFeedsPicker();
    void dropProbe();
    void selectRefreshRate(qint64 minutes);
    [[nodiscard]] qint64 selectedRefreshRate() const;
    void setProgressRunning(bool running);
    void alert(const QString& message, const QString& information, SheetAlertMode mode);

    NewFeedEnvironment m_environment;
    FeedItemPtr m_feedItem;
    QLineEdit* m_nameTextField;
    QLineEdit* m_urlTextField;
    QComboBox* m_refreshRatePopupButton;
    QProgressBar* m_progressIndicator;
    QLabel* m_statusImageView;
    FeedItemPtr m_newFeedItem;
    std::vector<FeedItemPtr> m_discoveredFeedItems;
    // Subscriptions hold their delegate weakly; this one lives exactly as long as the page.
    std::shared_ptr<ProbeDelegate> m_probeDelegate;
    QPointer<FeedsPickerViewController> m_picker;
};
