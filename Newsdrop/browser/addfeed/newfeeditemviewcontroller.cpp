/*
 * Builds the feed page and drives its two paths. Editing a subscription set with setFeedItem
 * changes only its name and refresh rate and restarts its updates. Adding probes the typed
 * address: submit() creates a FeedItem whose ProbeDelegate reports to probeDidFinishParsing (a
 * feed, added at once), probeDidDiscoverFeedItems (a page listing feeds, shown in the picker,
 * whose choices come back through addFeedItems) or probeDidFail (an alert). m_newFeedItem is the
 * probe in flight; finishProgress and dropProbe end it, detaching its delegate before releasing
 * it.
 */
#include "browser/addfeed/newfeeditemviewcontroller.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "browser/addfeed/feedaddress.h"
#include "browser/addfeed/httpstatustext.h"
#include "browser/addfeed/sheetbuttons.h"
#include "model/feedsmanager.h"
#include "platform/notificationcenter.h"
#include "ui/alreadysubscribedalert.h"
#include "ui/localizedstrings.h"
#include "model/notificationnames.h"

// Resources of a static library are registered by hand, outside any namespace.
static void initAddFeedResources() {
    Q_INIT_RESOURCE(addfeed);
}

namespace {

// Picks the largest whole unit: 1440 gives "1 day", 180 gives "3 hours", and 90 gives "90
// minutes", being neither whole days nor whole hours.
QString rateTitle(int minutes) {
    if (minutes % 1440 == 0)
        return minutes == 1440 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(minutes / 1440);
    if (minutes % 60 == 0)
        return minutes == 60 ? QStringLiteral("1 hour") : QStringLiteral("%1 hours").arg(minutes / 60);
    return minutes == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(minutes);
}

QIcon cautionImage() {
    initAddFeedResources();
    // The desktop theme's warning icon comes first; the bundled SVG is used only when the theme
    // has none.
    return QIcon::fromTheme(QStringLiteral("dialog-warning"), QIcon(QStringLiteral(":/addfeed/caution.svg")));
}

// Clearing the delegate first means the probe reports nothing more to the page; then its timer is
// invalidated.
void stopProbe(FeedItem& probe) {
    probe.setDelegate({});
    probe.invalidateTimer();
}

} // namespace

// Forwards the probe's reports while the page lives.
class NewFeedItemViewController::ProbeDelegate : public FeedItemDelegate {
  public:
    explicit ProbeDelegate(NewFeedItemViewController& page) : m_page(page) {}

    // The articles are not needed; only which item finished matters, as the page checks it against
    // its current probe.
    void feedItemDidFinishParsing(const FeedItemPtr& item, const std::vector<FeedItemArticlePtr>&) override {
        m_page.probeDidFinishParsing(item);
    }
    void feedItemDidDiscoverFeedItems(const FeedItemPtr&,
                                      const std::vector<FeedItemPtr>& feedItems) override {
        m_page.probeDidDiscoverFeedItems(feedItems);
    }
    // The failure detail is dropped; probeDidFail reads the status from the probe's session
    // instead.
    void feedItemDidFail(const FeedItemPtr&, const std::optional<FeedItemFailure>&) override {
        m_page.probeDidFail();
    }

  private:
    // The page owns this delegate through m_probeDelegate, so the reference is to its owner.
    NewFeedItemViewController& m_page;
};

// The delegate is made in the initializer list from *this; it only stores the reference, so the
// unfinished page is not touched.
NewFeedItemViewController::NewFeedItemViewController(NewFeedEnvironment environment, QWidget* parent)
    : NewFeedSheetPage(parent), m_environment(std::move(environment)), m_nameTextField(new QLineEdit(this)),
      m_urlTextField(new QLineEdit(this)), m_refreshRatePopupButton(new QComboBox(this)),
      m_progressIndicator(new QProgressBar(this)), m_statusImageView(new QLabel(this)),
      m_probeDelegate(std::make_shared<ProbeDelegate>(*this)) {
    setObjectName(QStringLiteral("NewFeedItemViewController"));
    m_nameTextField->setObjectName(QStringLiteral("nameTextField"));
    m_urlTextField->setObjectName(QStringLiteral("urlTextField"));
    m_refreshRatePopupButton->setObjectName(QStringLiteral("refreshRatePopupButton"));
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    m_statusImageView->setObjectName(QStringLiteral("statusImageView"));
    m_urlTextField->setMinimumWidth(320);
    m_urlTextField->setPlaceholderText(QStringLiteral("https://example.com/feed"));
    m_nameTextField->setPlaceholderText(QStringLiteral("Optional"));
    // Each entry carries its minutes as item data, which selectRefreshRate finds and
    // selectedRefreshRate reads back.
    for (const int minutes : refreshRates)
        m_refreshRatePopupButton->addItem(rateTitle(minutes), minutes);
    // An indeterminate bar is the busy indicator; it shows only while it runs.
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setMaximumWidth(80);
    m_progressIndicator->setVisible(false);
    m_statusImageView->setFixedSize(20, 20);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("URL:"), m_urlTextField);
    form->addRow(QStringLiteral("Name:"), m_nameTextField);
    form->addRow(QStringLiteral("Refresh every:"), m_refreshRatePopupButton);
    QHBoxLayout* buttons = sheetButtonRow(
        *this, [this] { submit(); }, [this] { cancel(); });
    // Both go in at index 0, so the row reads status image, progress bar, stretch, Cancel, OK.
    buttons->insertWidget(0, m_progressIndicator);
    buttons->insertWidget(0, m_statusImageView);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The keyboard's order is the reading order, not the order the fields were made in.
    auto* cancelButton = findChild<QPushButton*>(QStringLiteral("cancelButton"));
    auto* okButton = findChild<QPushButton*>(QStringLiteral("okButton"));
    setTabOrder(m_urlTextField, m_nameTextField);
    setTabOrder(m_nameTextField, m_refreshRatePopupButton);
    setTabOrder(m_refreshRatePopupButton, cancelButton);
    setTabOrder(cancelButton, okButton);
}

// Detaches and stops a probe still running when the page is destroyed.
NewFeedItemViewController::~NewFeedItemViewController() {
    dropProbe();
}

void NewFeedItemViewController::refreshFields() {
    setSheetTitle(localizedString(m_feedItem ? QStringLiteral("Edit Feed") : QStringLiteral("New Feed")));
    // Not the host a nameless subscription is shown by: OK would keep it as the name.
    m_nameTextField->setText(m_feedItem ? m_feedItem->knownName() : QString());
    // Shown fully encoded; for an edit the field is read-only, since submit writes only the name
    // and rate.
    m_urlTextField->setText(m_feedItem ? m_feedItem->vellumSession().url().toString(QUrl::FullyEncoded)
                                       : QString());
    m_urlTextField->setReadOnly(m_feedItem != nullptr);
    // A new feed starts at 5 minutes, the first rate offered.
    selectRefreshRate(m_feedItem ? m_feedItem->updateRate() : 5);
    m_statusImageView->clear();
    // While edited, the subscription's timer is stopped; submit and cancel both call startUpdating
    // to give it back.
    if (m_feedItem)
        m_feedItem->invalidateTimer();
    else
        m_urlTextField->setFocus();
}

void NewFeedItemViewController::selectRefreshRate(qint64 minutes) {
    int index = m_refreshRatePopupButton->findData(minutes);
    if (index < 0) {
        // A rate the list does not offer (an older library's) stays as it is: selecting
        // another would change it on OK without the user asking.
        m_refreshRatePopupButton->addItem(rateTitle(static_cast<int>(minutes)), minutes);
        // An added rate, such as 45 shown as "45 minutes", goes at the end and stays in the list
        // for later showings.
        index = m_refreshRatePopupButton->count() - 1;
    }
    m_refreshRatePopupButton->setCurrentIndex(index);
}

qint64 NewFeedItemViewController::selectedRefreshRate() const {
    // With no current entry the invalid data converts to 0.
    return m_refreshRatePopupButton->currentData().toLongLong();
}

// Only emptiness is checked here; whether the text makes an address is left to preparedFeedURL in
// submit().
bool NewFeedItemViewController::validateInput() {
    if (!m_urlTextField->text().isEmpty())
        return true;
    alert(localizedString(QStringLiteral("URL cannot be empty")),
          localizedString(QStringLiteral("Please provide a valid URL of the feed.")),
          SheetAlertMode::applicationModal);
    return false;
}

void NewFeedItemViewController::submit() {
    if (!validateInput())
        return;
    // preparedFeedURL gives the address to probe, or nothing when the text cannot make one.
    const std::optional<QUrl> url = preparedFeedURL(m_urlTextField->text());
    if (!url) {
        // While the page is visible the alert is a sheet on its window; otherwise it is modal for
        // the whole program.
        alert(localizedString(QStringLiteral("invalidURLDialogTitle")),
              localizedString(QStringLiteral("invalidURLDialogMessage")),
              isVisible() ? SheetAlertMode::sheetOnViewWindow : SheetAlertMode::applicationModal);
        return;
    }
    // Editing: the URL field is read-only, so only name and rate are written; updates restart, the
    // manager announces the edit, and the window closes with 1. The library file is not saved
    // here.
    if (m_feedItem) {
        m_feedItem->setName(m_nameTextField->text());
        m_feedItem->setUpdateRate(selectedRefreshRate());
        m_feedItem->startUpdating(true);
        m_environment.feedsManager.noteFeedEdited(m_feedItem);
        m_environment.notificationCenter.post(notificationnames::newFeedDidUpdateFeed,
                                              static_cast<const Feed*>(m_feedItem.get()));
        dismissSheet(*this, 1);
        return;
    }
    // A second OK while a probe runs starts over with the address as it is now.
    dropProbe();
    // An address already subscribed ends without a probe: the window closes first, then the
    // existing subscription is selected and the alert shown.
    if (const FeedItemPtr existing = m_environment.feedsManager.feedItemWithURL(*url)) {
        finishProgress(false);
        dismissSheet(*this, 1);
        tellAlreadySubscribed({existing}, true);
        return;
    }
    // The probe is a fresh FeedItem outside the library; it is added only if it parses as a feed
    // or its discovered feeds are picked.
    setProgressRunning(true);
    m_newFeedItem = FeedItem::create(m_nameTextField->text(), *url, selectedRefreshRate(), QString(),
                                     QString(), m_environment.sessionFactory);
    // The delegate is set before updating starts, so the first report reaches the page.
    m_newFeedItem->setDelegate(m_probeDelegate);
    m_newFeedItem->startUpdating(true);
}

void NewFeedItemViewController::probeDidFinishParsing(const FeedItemPtr& item) {
    // A report from any item other than the current probe is ignored.
    if (item != m_newFeedItem)
        return;
    // addFeedItems first ends the probe, clearing this item's delegate and timer, then inserts the
    // same item, which gets the library's delegate and starts updating again.
    addFeedItems({item});
    dismissSheet(*this, 1);
}

void NewFeedItemViewController::probeDidDiscoverFeedItems(const std::vector<FeedItemPtr>& feedItems) {
    if (!feedItems.empty()) {
        // Kept for the picker until finishProgress clears it.
        m_discoveredFeedItems = feedItems;
        showFeedsPicker();
        return;
    }
    // An error page is no site without feeds: what the server said is the news.
    if (m_newFeedItem && isHttpErrorStatus(m_newFeedItem->vellumSession().lastHttpStatus())) {
        probeDidFail();
        return;
    }
    // The message names the session's address, not the text as typed.
    const QString address = m_newFeedItem ? m_newFeedItem->vellumSession().url().toString() : QString();
    // Progress ends with the caution image, and the probe is dropped before the alert shows.
    finishProgress(true);
    alert(localizedString(QStringLiteral("No Feeds Found!")),
          localizedString(QStringLiteral("Newsdrop could not find any feeds associated to ") + address),
          SheetAlertMode::applicationModal);
}

void NewFeedItemViewController::probeDidFail() {
    // Read before finishProgress drops the probe; 0 when no probe is left, which gives the generic
    // message.
    const int status = m_newFeedItem ? m_newFeedItem->vellumSession().lastHttpStatus() : 0;
    finishProgress(true);
    const QString information =
        isHttpErrorStatus(status)
            ? localizedString(QStringLiteral("serverAnsweredMessage")).arg(httpStatusText(status))
            : QStringLiteral(
                  "Could not connect to or parse feed. Please check the URL is correct and try again.");
    // Unlike the page's other alerts, this one goes to whichever window is active.
    alert(localizedString(QStringLiteral("An error occurred")), information,
          SheetAlertMode::sheetOnKeyWindow);
}

void NewFeedItemViewController::tellAlreadySubscribed(const std::vector<FeedItemPtr>& existing, bool select) {
    // Without a showFeed callback nothing is selected; callers pass a non-empty list, as front()
    // is read when select is set.
    if (select && m_environment.showFeed)
        m_environment.showFeed(existing.front());
    m_environment.presentAlert(alreadySubscribedAlert(existing), SheetAlertMode::applicationModal, window());
}

void NewFeedItemViewController::showFeedsPicker() {
    // m_picker is a QPointer, so a picker already destroyed reads as null; one still open is
    // closed before the new one.
    if (m_picker)
        m_picker->close();
    // Parented on the sheet's window and sharing the sheet's alert presenter.
    auto* picker = new FeedsPickerViewController(m_environment.presentAlert, window());
    picker->setFeedItems(m_discoveredFeedItems);
    // This page becomes the picker's delegate, through which picks arrive at addFeedItems.
    picker->setDelegate(this, this);
    m_picker = picker;
    picker->open();
}

void NewFeedItemViewController::addFeedItems(const std::vector<FeedItemPtr>& feedItems) {
    // Progress ends without caution and the probe is dropped first, so an empty list still leaves
    // the page idle.
    finishProgress(false);
    if (feedItems.empty())
        return;
    FeedsManager& manager = m_environment.feedsManager;
    std::vector<FeedItemPtr> added;
    std::vector<FeedItemPtr> existing;
    for (const FeedItemPtr& item : feedItems) {
        // An address the library holds already (compared as the library stores it)
        // gets no second copy; one a page names twice is added once.
        if (const FeedItemPtr found = manager.feedItemWithURL(item->vellumSession().url())) {
            // Example: picks A and B with A subscribed, and B named twice: A goes once to
            // existing, the first B is added, and the second B finds that first B in added and is
            // skipped.
            if (std::find(added.begin(), added.end(), found) == added.end() &&
                std::find(existing.begin(), existing.end(), found) == existing.end())
                existing.push_back(found);
            continue;
        }
        // Every added feed takes the name field's text, empty if left blank.
        item->setName(m_nameTextField->text());
        // A picked feed refreshes at the rate the sheet showed, as a typed one does.
        item->setUpdateRate(selectedRefreshRate());
        // Inserting gives it the library's delegate.
        manager.insertFeed(item, static_cast<qint64>(manager.feeds().size()), nullptr);
        item->startUpdating(true);
        added.push_back(item);
    }
    if (!added.empty()) {
        // Saved once for the whole batch, and only when something was added; the notifications
        // follow the save.
        m_environment.saveLibrary();
        for (const FeedItemPtr& item : added)
            m_environment.notificationCenter.post(notificationnames::newFeedDidAddFeed,
                                                  static_cast<const Feed*>(item.get()));
    }
    // With new ones added those are what the browser shows; else the one already there.
    if (!existing.empty())
        tellAlreadySubscribed(existing, added.empty());
}

// Returns the page to idle: hides the bar, shows or clears the caution, forgets discovered feeds
// and drops the probe.
void NewFeedItemViewController::finishProgress(bool failed) {
    setProgressRunning(false);
    if (failed)
        m_statusImageView->setPixmap(cautionImage().pixmap(m_statusImageView->size()));
    else
        m_statusImageView->clear();
    m_discoveredFeedItems.clear();
    dropProbe();
}

void NewFeedItemViewController::dropProbe() {
    // With no probe this only resets an already null pointer.
    if (m_newFeedItem)
        stopProbe(*m_newFeedItem);
    m_newFeedItem.reset();
}

// Drops any probe and gives an edited subscription its updates back, since refreshFields stopped
// its timer; the window closes with 0.
void NewFeedItemViewController::cancel() {
    dropProbe();
    if (m_feedItem)
        m_feedItem->startUpdating(false);
    dismissSheet(*this, 0);
}

void NewFeedItemViewController::viewDidDisappear() {
    // Only the bar is hidden; a probe keeps running until dropped.
    setProgressRunning(false);
}

void NewFeedItemViewController::setProgressRunning(bool running) {
    m_progressIndicator->setVisible(running);
}

bool NewFeedItemViewController::isProgressRunning() const {
    // isHidden rather than isVisible: the bar counts as running even while the page itself is not
    // shown.
    return !m_progressIndicator->isHidden();
}

bool NewFeedItemViewController::showsCaution() const {
    // True only while finishProgress(true) has left the caution image.
    return !m_statusImageView->pixmap().isNull();
}

void NewFeedItemViewController::alert(const QString& message, const QString& information,
                                      SheetAlertMode mode) {
    // Every alert of this page goes through the environment's presenter, over the page's window.
    m_environment.presentAlert({message, information, {}}, mode, window());
}
