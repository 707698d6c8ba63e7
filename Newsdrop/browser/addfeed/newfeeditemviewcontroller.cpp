#include "browser/addfeed/newfeeditemviewcontroller.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

#include "browser/addfeed/feedaddress.h"
#include "browser/addfeed/sheetbuttons.h"
#include "model/feedsmanager.h"
#include "platform/notificationcenter.h"
#include "ui/localizedstrings.h"
#include "model/notificationnames.h"

// Resources of a static library are registered by hand, outside any namespace.
static void initAddFeedResources() {
    Q_INIT_RESOURCE(addfeed);
}

namespace {

QString rateTitle(int minutes) {
    if (minutes % 1440 == 0)
        return minutes == 1440 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(minutes / 1440);
    if (minutes % 60 == 0)
        return minutes == 60 ? QStringLiteral("1 hour") : QStringLiteral("%1 hours").arg(minutes / 60);
    return minutes == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(minutes);
}

QIcon cautionImage() {
    initAddFeedResources();
    return QIcon::fromTheme(QStringLiteral("dialog-warning"), QIcon(QStringLiteral(":/addfeed/caution.svg")));
}

void stopProbe(FeedItem& probe) {
    probe.setDelegate({});
    probe.invalidateTimer();
}

} // namespace

// Forwards the probe's reports while the page lives.
class NewFeedItemViewController::ProbeDelegate : public FeedItemDelegate {
  public:
    explicit ProbeDelegate(NewFeedItemViewController& page) : m_page(page) {}

    void feedItemDidFinishParsing(const FeedItemPtr& item, const std::vector<FeedItemArticlePtr>&) override {
        m_page.probeDidFinishParsing(item);
    }
    void feedItemDidDiscoverFeedItems(const FeedItemPtr&,
                                      const std::vector<FeedItemPtr>& feedItems) override {
        m_page.probeDidDiscoverFeedItems(feedItems);
    }
    void feedItemDidFail(const FeedItemPtr&, const std::optional<FeedItemFailure>&) override {
        m_page.probeDidFail();
    }

  private:
    NewFeedItemViewController& m_page;
};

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
    buttons->insertWidget(0, m_progressIndicator);
    buttons->insertWidget(0, m_statusImageView);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

NewFeedItemViewController::~NewFeedItemViewController() {
    dropProbe();
}

void NewFeedItemViewController::refreshFields() {
    setSheetTitle(localizedString(m_feedItem ? QStringLiteral("Edit Feed") : QStringLiteral("New Feed")));
    m_nameTextField->setText(m_feedItem ? m_feedItem->name() : QString());
    m_urlTextField->setText(m_feedItem ? m_feedItem->vellumSession().url().toString(QUrl::FullyEncoded)
                                       : QString());
    m_urlTextField->setReadOnly(m_feedItem != nullptr);
    selectRefreshRate(m_feedItem ? m_feedItem->updateRate() : 5);
    m_statusImageView->clear();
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
        index = m_refreshRatePopupButton->count() - 1;
    }
    m_refreshRatePopupButton->setCurrentIndex(index);
}

qint64 NewFeedItemViewController::selectedRefreshRate() const {
    return m_refreshRatePopupButton->currentData().toLongLong();
}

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
    const std::optional<QUrl> url = preparedFeedURL(m_urlTextField->text());
    if (!url) {
        alert(localizedString(QStringLiteral("invalidURLDialogTitle")),
              localizedString(QStringLiteral("invalidURLDialogMessage")),
              isVisible() ? SheetAlertMode::sheetOnViewWindow : SheetAlertMode::applicationModal);
        return;
    }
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
    setProgressRunning(true);
    m_newFeedItem = FeedItem::create(m_nameTextField->text(), *url, selectedRefreshRate(), QString(),
                                     QString(), m_environment.sessionFactory);
    m_newFeedItem->setDelegate(m_probeDelegate);
    m_newFeedItem->startUpdating(true);
}

void NewFeedItemViewController::probeDidFinishParsing(const FeedItemPtr& item) {
    if (item != m_newFeedItem)
        return;
    addFeedItems({item});
    dismissSheet(*this, 1);
}

void NewFeedItemViewController::probeDidDiscoverFeedItems(const std::vector<FeedItemPtr>& feedItems) {
    if (!feedItems.empty()) {
        m_discoveredFeedItems = feedItems;
        showFeedsPicker();
        return;
    }
    const QString address = m_newFeedItem ? m_newFeedItem->vellumSession().url().toString() : QString();
    finishProgress(true);
    alert(localizedString(QStringLiteral("No Feeds Found!")),
          localizedString(QStringLiteral("Newsdrop could not find any feeds associated to ") + address),
          SheetAlertMode::applicationModal);
}

void NewFeedItemViewController::probeDidFail() {
    finishProgress(true);
    alert(
        localizedString(QStringLiteral("An error occured")),
        QStringLiteral("Could not connect to or parse feed. Please check the URL is correct and try again."),
        SheetAlertMode::sheetOnKeyWindow);
}

void NewFeedItemViewController::showFeedsPicker() {
    if (m_picker)
        m_picker->close();
    auto* picker = new FeedsPickerViewController(m_environment.presentAlert, window());
    picker->setFeedItems(m_discoveredFeedItems);
    picker->setDelegate(this, this);
    m_picker = picker;
    picker->open();
}

void NewFeedItemViewController::addFeedItems(const std::vector<FeedItemPtr>& feedItems) {
    finishProgress(false);
    if (feedItems.empty())
        return;
    FeedsManager& manager = m_environment.feedsManager;
    for (const FeedItemPtr& item : feedItems) {
        item->setName(m_nameTextField->text());
        // Inserting gives it the library's delegate.
        manager.insertFeed(item, static_cast<qint64>(manager.feeds().size()), nullptr);
        item->startUpdating(true);
    }
    m_environment.saveLibrary();
    for (const FeedItemPtr& item : feedItems)
        m_environment.notificationCenter.post(notificationnames::newFeedDidAddFeed,
                                              static_cast<const Feed*>(item.get()));
}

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
    if (m_newFeedItem)
        stopProbe(*m_newFeedItem);
    m_newFeedItem.reset();
}

void NewFeedItemViewController::cancel() {
    dropProbe();
    if (m_feedItem)
        m_feedItem->startUpdating(false);
    dismissSheet(*this, 0);
}

void NewFeedItemViewController::viewDidDisappear() {
    setProgressRunning(false);
}

void NewFeedItemViewController::setProgressRunning(bool running) {
    m_progressIndicator->setVisible(running);
}

bool NewFeedItemViewController::isProgressRunning() const {
    return !m_progressIndicator->isHidden();
}

bool NewFeedItemViewController::showsCaution() const {
    return !m_statusImageView->pixmap().isNull();
}

void NewFeedItemViewController::alert(const QString& message, const QString& information,
                                      SheetAlertMode mode) {
    m_environment.presentAlert({message, information, {}}, mode, window());
}
