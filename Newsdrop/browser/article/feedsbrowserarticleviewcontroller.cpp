/*
 * Drives the article pane: a bar with back, forward, title, progress, play, keep and actions
 * controls, above an address line and a container for an ArticleWebView. The web view is made
 * lazily for the first article shown, from the environment's makeWebView or from the engine, and
 * adoptWebView wires its signals into progress, address, title and link handling. articleDidSet
 * must follow each setArticle: it gives the view a fresh page and calls loadArticle, which picks
 * the original web page or the templated content according to the showOriginalArticle preference.
 * updateControls works out the button states again from the view's history, the article and the
 * saved articles.
 */
#include "browser/article/feedsbrowserarticleviewcontroller.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "browser/article/articleschemehandler.h"
#include "browser/article/articletemplate.h"
#include "browser/article/articlewebview.h"
#include "browser/article/enginearticlewebview.h"
#include "browser/article/unavailablearticlewebview.h"
#include "browser/article/webenginestart.h"
#include "model/feeditem.h"
#include "model/preferencekeys.h"
#include "model/savedarticlesmanager.h"
#include "platform/console.h"
#include "platform/notificationcenter.h"
#include "platform/userdefaults.h"
#include "ui/localizedstrings.h"
#include "ui/openableurl.h"
#include "model/notificationnames.h"

FeedsBrowserArticleViewController::FeedsBrowserArticleViewController(Environment environment, QWidget* parent)
    : QWidget(parent), m_environment(std::move(environment)), m_webContainer(new QWidget(this)),
      m_goBackButton(new QToolButton(this)), m_goForwardButton(new QToolButton(this)),
      m_titleLabel(new QLabel(this)), m_addressField(new QLineEdit(this)),
      m_progressIndicator(new QProgressBar(this)), m_saveButton(new QToolButton(this)),
      m_playButton(new QToolButton(this)), m_actionsPopUpButton(new QToolButton(this)),
      m_showOriginalMenuItem(new QAction(localizedString(QStringLiteral("Show Original Article")), this)),
      m_openInWebMenuItem(new QAction(localizedString(QStringLiteral("Open in Web Browser")), this)),
      m_saveMenuItem(new QAction(this)),
      m_playMenuItem(new QAction(localizedString(QStringLiteral("Play Enclosure")), this)),
      m_loadTimeout(new QTimer(this)) {
    // toggleKeepArticle calls syncUserInterface without checking it, so an environment without it
    // would fail there instead of here.
    Q_ASSERT_X(m_environment.syncUserInterface, "FeedsBrowserArticleViewController", "needs the sync path");
    // Named as the design names them, for tests and accessibility tools.
    m_goBackButton->setObjectName(QStringLiteral("goBackButton"));
    m_goForwardButton->setObjectName(QStringLiteral("goForwardButton"));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_actionsPopUpButton->setObjectName(QStringLiteral("actionsPopUpButton"));
    m_showOriginalMenuItem->setObjectName(QStringLiteral("showOriginalMenuItem"));
    m_openInWebMenuItem->setObjectName(QStringLiteral("openInWebMenuItem"));
    m_saveMenuItem->setObjectName(QStringLiteral("saveMenuItem"));
    m_addressField->setObjectName(QStringLiteral("addressField"));
    m_playButton->setObjectName(QStringLiteral("playButton"));
    m_playMenuItem->setObjectName(QStringLiteral("playMenuItem"));
    const auto name = [](QWidget* button, const QString& text) {
        button->setToolTip(text);
        button->setAccessibleName(text);
    };
    name(m_goBackButton, localizedString(QStringLiteral("Back")));
    name(m_goForwardButton, localizedString(QStringLiteral("Forward")));
    name(m_actionsPopUpButton, localizedString(QStringLiteral("Actions")));
    // The play button reuses the menu item's localized text, so both read the same.
    name(m_playButton, m_playMenuItem->text());
    // Read-only and hidden until showAddress is given a web page's address.
    m_addressField->setReadOnly(true);
    m_addressField->setFrame(false);
    m_addressField->setTextMargins(6, 0, 6, 2);
    m_addressField->setAccessibleName(localizedString(QStringLiteral("Address")));
    m_addressField->hide();
    m_playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_goBackButton->setArrowType(Qt::LeftArrow);
    m_goForwardButton->setArrowType(Qt::RightArrow);
    m_goBackButton->setAutoRaise(true);
    m_goForwardButton->setAutoRaise(true);
    m_titleLabel->setTextFormat(Qt::PlainText);
    // An ignored horizontal size hint lets a long title be cut off instead of widening the bar
    // beyond the window.
    m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_progressIndicator->setRange(0, 100);
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setMaximumSize(120, 12);
    m_showOriginalMenuItem->setCheckable(true);
    // Parented to the pane because the tool button does not take ownership of its menu.
    auto* actions = new QMenu(this);
    actions->addAction(m_showOriginalMenuItem);
    actions->addAction(m_openInWebMenuItem);
    actions->addAction(m_saveMenuItem);
    m_actionsPopUpButton->setText(localizedString(QStringLiteral("Actions")));
    m_actionsPopUpButton->setMenu(actions);
    m_actionsPopUpButton->setPopupMode(QToolButton::InstantPopup);
    actions->addAction(m_playMenuItem);
    m_saveButton->setText(localizedString(QStringLiteral("Keep Article")));
    m_saveButton->setToolTip(m_saveButton->text());
    m_saveMenuItem->setText(m_saveButton->text());
    // Single shot: loadArticle starts it only for original web pages, and it is stopped on every
    // loadFinished, reload and article change, so it can only cut off the one slow load.
    m_loadTimeout->setSingleShot(true);
    m_loadTimeout->setInterval(loadTimeoutMs);
    m_loadTimeout->setObjectName(QStringLiteral("loadTimeout"));

    auto* navigation = new QHBoxLayout;
    navigation->setContentsMargins(6, 4, 6, 4);
    navigation->addWidget(m_goBackButton);
    navigation->addWidget(m_goForwardButton);
    navigation->addWidget(m_titleLabel, 1);
    navigation->addWidget(m_progressIndicator);
    navigation->addWidget(m_playButton);
    navigation->addWidget(m_saveButton);
    navigation->addWidget(m_actionsPopUpButton);
    // adoptWebView adds each view's widget to this layout, so it must exist before the first view
    // is adopted.
    auto* webLayout = new QVBoxLayout(m_webContainer);
    webLayout->setContentsMargins(0, 0, 0, 0);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addLayout(navigation);
    stack->addWidget(m_addressField);
    stack->addWidget(m_webContainer, 1);

    connect(m_goBackButton, &QToolButton::clicked, this, &FeedsBrowserArticleViewController::goBack);
    connect(m_goForwardButton, &QToolButton::clicked, this, &FeedsBrowserArticleViewController::goForward);
    connect(m_showOriginalMenuItem, &QAction::triggered, this,
            &FeedsBrowserArticleViewController::toggleShowOriginalArticle);
    connect(m_openInWebMenuItem, &QAction::triggered, this,
            &FeedsBrowserArticleViewController::openArticleInWebBrowser);
    connect(m_saveMenuItem, &QAction::triggered, this, &FeedsBrowserArticleViewController::toggleKeepArticle);
    connect(m_saveButton, &QToolButton::clicked, this, &FeedsBrowserArticleViewController::toggleKeepArticle);
    connect(m_playButton, &QToolButton::clicked, this,
            &FeedsBrowserArticleViewController::playArticleEnclosure);
    connect(m_playMenuItem, &QAction::triggered, this,
            &FeedsBrowserArticleViewController::playArticleEnclosure);
    // Stopping ends the load, and the resulting loadFinished hides the bar through
    // showProgress(100).
    connect(m_loadTimeout, &QTimer::timeout, this, [this] {
        if (m_webView)
            m_webView->stop();
    });

    m_progressIndicator->hide();
    // Both stay disabled until articleDidSet receives an article.
    m_actionsPopUpButton->setEnabled(false);
    m_saveButton->setEnabled(false);
    updateControls();
}

FeedsBrowserArticleViewController::~FeedsBrowserArticleViewController() = default;

// Read from the defaults on every call, so a change made by another pane applies at the next load
// here.
bool FeedsBrowserArticleViewController::showsOriginal() const {
    return m_environment.defaults.boolForKey(preferencekeys::showOriginalArticle);
}

namespace {

// The start check runs once per process, so every pane after the first reuses its verdict; a
// non-empty blocker yields a view that only says why it shows nothing.
std::unique_ptr<ArticleWebView> makeEngineWebView(const std::function<void()>& beforeWebEngineStarts) {
    static const QString blocker = webEngineStartBlocker(currentWebEngineStartFacts());
    if (!blocker.isEmpty())
        return std::make_unique<UnavailableArticleWebView>(blocker);
    // beforeWebEngineStarts runs only for the first engine view in the process, and only when
    // nothing blocks the engine; std::exchange sets the flag before the call.
    static bool hasStarted = false;
    if (!std::exchange(hasStarted, true) && beforeWebEngineStarts)
        beforeWebEngineStarts();
    return std::make_unique<EngineArticleWebView>();
}

} // namespace

void FeedsBrowserArticleViewController::setUpWebView() {
    // A makeWebView from the environment replaces both the engine and its start check.
    adoptWebView(m_environment.makeWebView ? m_environment.makeWebView()
                                           : makeEngineWebView(m_environment.beforeWebEngineStarts));
}

void FeedsBrowserArticleViewController::adoptWebView(std::unique_ptr<ArticleWebView> webView) {
    connect(webView.get(), &ArticleWebView::engineFailed, this, [this](const QString& reason) {
        // Replaced on the next turn: the failing view's signal is what called us.
        QTimer::singleShot(0, this, [this, reason] {
            // The replacement reports an unavailable reason, so the reload below goes through
            // openInWebBrowserInstead; assigning m_webView destroys the failed view.
            adoptWebView(std::make_unique<UnavailableArticleWebView>(reason));
            loadArticle(showsOriginal());
            updateControls();
        });
    });
    connect(webView.get(), &ArticleWebView::loadStarted, this, [this] {
        showProgress(0);
        updateControls();
    });
    connect(webView.get(), &ArticleWebView::loadProgress, this,
            &FeedsBrowserArticleViewController::showProgress);
    connect(webView.get(), &ArticleWebView::loadFinished, this, [this] {
        m_loadTimeout->stop();
        // A stopped or failed load ends below 100 and would leave the bar showing.
        showProgress(100);
        updateControls();
    });
    connect(webView.get(), &ArticleWebView::titleChanged, this, [this](const QString& title) {
        // An empty title keeps the window title that presentArticleWindow took from the entry.
        if (!title.isEmpty())
            setWindowTitle(title);
    });
    connect(webView.get(), &ArticleWebView::urlChanged, this,
            &FeedsBrowserArticleViewController::showAddress);
    // Links are handed out only when the environment can open them and isOpenableLinkURL accepts
    // the address; any other link is dropped without a word.
    connect(webView.get(), &ArticleWebView::linkActivated, this, [this](const QUrl& url) {
        if (m_environment.openURL && isOpenableLinkURL(url))
            m_environment.openURL(url);
    });
    // Hidden until loadArticle shows it for an article with an entry.
    QWidget* widget = webView->widget();
    widget->hide();
    m_webContainer->layout()->addWidget(widget);
    // Overwriting m_webView destroys any earlier view, and its connections go with it.
    m_webView = std::move(webView);
}

void FeedsBrowserArticleViewController::articleDidSet() {
    const FeedItemArticlePtr shown = article();
    m_actionsPopUpButton->setEnabled(shown != nullptr);
    m_saveButton->setEnabled(shown != nullptr);
    m_loadTimeout->stop();
    // Cleared at once; the new page's urlChanged fills it in again if a web page loads.
    showAddress({});
    // The old article's page stays hidden until loadArticle decides what to show.
    if (m_webView)
        m_webView->widget()->hide();
    if (shown) {
        // The engine starts with the first article shown, not with the window.
        if (!m_webView)
            setUpWebView();
        // A fresh page, so Back never reaches the previous article.
        m_webView->newPage();
        loadArticle(showsOriginal());
    }
    updateControls();
}

void FeedsBrowserArticleViewController::loadArticle(bool showOriginal) {
    const FeedItemArticlePtr shown = article();
    const VellumEntryPtr entry = shown ? shown->entry() : nullptr;
    m_loadTimeout->stop();
    // An article without an entry gets a blank page, and the view is hidden.
    if (!entry) {
        if (m_webView) {
            m_webView->loadHtml(QString());
            m_webView->widget()->hide();
        }
        return;
    }
    if (!m_webView)
        setUpWebView();
    m_webView->widget()->show();
    // A view that cannot show pages sends each article with an http or https link to the web
    // browser instead.
    if (!m_webView->unavailableReason().isEmpty()) {
        openInWebBrowserInstead();
        return;
    }
    showProgress(0);
    const std::optional<QUrl> link = entry->url();
    // Only web pages get scripts; any other address shows the content instead.
    if (link && showOriginal && isOpenableWebURL(*link)) {
        m_webView->loadUrl(*link);
        // Only original web pages are timed; our own pages are served from memory by the scheme
        // handler.
        m_loadTimeout->start();
        return;
    }
    // With no content there is nothing to load, and the page is left as it is.
    if (!entry->content() || entry->content()->isEmpty())
        return;
    m_webView->loadHtml(
        articletemplate::articleHtml(articletemplate::templateText(), *entry, contentBaseURL(*shown)));
}

// Relative addresses in the content resolve against the entry's link when it is http or https,
// otherwise against the feed's site. For example, an entry whose link is a mailto address falls
// back to the feed's site, and with neither there is no base at all.
std::optional<QUrl> FeedsBrowserArticleViewController::contentBaseURL(const FeedItemArticle& article) {
    if (article.entry()) {
        if (std::optional<QUrl> link = article.entry()->url(); link && isOpenableWebURL(*link))
            return link;
    }
    if (const FeedItemPtr item = article.feedItem()) {
        const VellumFeedPtr feed = item->vellumSession().feed();
        if (std::optional<QUrl> site = feed ? feed->url() : std::nullopt; site && isOpenableWebURL(*site))
            return site;
    }
    return std::nullopt;
}

// The first audio or video enclosure is used; enclosures of any other kind are passed over.
VellumEnclosurePtr FeedsBrowserArticleViewController::playableEnclosure(const FeedItemArticle& article) {
    if (!article.entry())
        return nullptr;
    for (const VellumEnclosurePtr& enclosure : article.entry()->enclosures()) {
        if (enclosure && (enclosure->kind() == VellumEnclosure::Kind::audio ||
                          enclosure->kind() == VellumEnclosure::Kind::video))
            return enclosure;
    }
    return nullptr;
}

// Does nothing when the environment cannot play or the article has no audio or video enclosure.
void FeedsBrowserArticleViewController::playArticleEnclosure() {
    const FeedItemArticlePtr shown = article();
    const VellumEnclosurePtr enclosure = shown ? playableEnclosure(*shown) : nullptr;
    if (enclosure && m_environment.playEnclosure)
        m_environment.playEnclosure(enclosure, shown->entry()->title());
}

void FeedsBrowserArticleViewController::showAddress(const QUrl& url) {
    // Only a web page has an address worth showing; ours are the article itself.
    const bool isWebPage = !url.isEmpty() && !ArticleSchemeHandler::isArticlePageURL(url);
    // toDisplayString shows the address decoded for reading, and a cursor at 0 keeps its start in
    // view.
    m_addressField->setText(isWebPage ? url.toDisplayString() : QString());
    m_addressField->setCursorPosition(0);
    m_addressField->setVisible(isWebPage);
}

void FeedsBrowserArticleViewController::updateControls() {
    // With no view yet, both arrows are off.
    m_goBackButton->setEnabled(m_webView && m_webView->canGoBack());
    m_goForwardButton->setEnabled(m_webView && m_webView->canGoForward());
    const FeedItemArticlePtr shown = article();
    m_titleLabel->setText(shown && shown->entry() ? shown->entry()->title() : QString());
    m_showOriginalMenuItem->setChecked(showsOriginal());
    // Play is shown only when the environment can play and the entry has audio or video.
    const bool canPlay = shown && m_environment.playEnclosure && playableEnclosure(*shown);
    m_playButton->setVisible(canPlay);
    m_playMenuItem->setVisible(canPlay);
    // Without an article the disabled button must not still offer to release the last one.
    const QString keepTitle = localizedString(shown && isKept(*shown) ? QStringLiteral("Don't Keep Article")
                                                                      : QStringLiteral("Keep Article"));
    m_saveButton->setText(keepTitle);
    m_saveButton->setToolTip(keepTitle);
    m_saveMenuItem->setText(keepTitle);
}

// Visible only for 0 ≤ percent < 100: loadStarted shows it at 0, loadFinished hides it at 100, and
// a negative value hides it too.
void FeedsBrowserArticleViewController::showProgress(int percent) {
    m_progressIndicator->setValue(percent);
    m_progressIndicator->setVisible(percent >= 0 && percent < 100);
}

// Kept means an entry with the same key is among the saved articles. The comparison is by key, not
// by object, so another FeedItemArticle for the same entry also counts.
bool FeedsBrowserArticleViewController::isKept(const FeedItemArticle& article) const {
    if (!article.entry())
        return false;
    const QString key = article.entry()->key();
    for (const FeedItemArticlePtr& saved : m_environment.savedArticlesManager.savedArticles()) {
        if (saved && saved->entry() && saved->entry()->key() == key)
            return true;
    }
    return false;
}

// Controls are updated at once, and again when the navigation's load starts and finishes.
void FeedsBrowserArticleViewController::goBack() {
    if (m_webView)
        m_webView->goBack();
    updateControls();
}

void FeedsBrowserArticleViewController::goForward() {
    if (m_webView)
        m_webView->goForward();
    updateControls();
}

// The preference is changed in the shared defaults, so other panes reading them follow it at their
// next load; this pane reloads its article at once.
void FeedsBrowserArticleViewController::toggleShowOriginalArticle() {
    const bool showOriginal = !showsOriginal();
    m_environment.defaults.setValue(preferencekeys::showOriginalArticle, showOriginal);
    m_showOriginalMenuItem->setChecked(showOriginal);
    loadArticle(showOriginal);
}

void FeedsBrowserArticleViewController::openInWebBrowserInstead() {
    // Once per pane: its view keeps saying why.
    if (!std::exchange(m_hasSaidWhyNotShown, true))
        platform::printLine(
            QStringLiteral("The article pane cannot show articles (%1); they open in the web browser.")
                .arg(m_webView->unavailableReason()));
    openArticleInWebBrowser();
}

void FeedsBrowserArticleViewController::openArticleInWebBrowser() {
    const FeedItemArticlePtr shown = article();
    const std::optional<QUrl> link = shown && shown->entry() ? shown->entry()->url() : std::nullopt;
    if (link && isOpenableWebURL(*link) && m_environment.openURL)
        m_environment.openURL(*link);
}

void FeedsBrowserArticleViewController::toggleKeepArticle() {
    const FeedItemArticlePtr shown = article();
    if (!shown)
        return;
    // Captured before the change, so the notification names what happened: a kept article is
    // unsaved and articlesDidUnsaveArticle is posted.
    const bool wasKept = isKept(*shown);
    if (wasKept)
        m_environment.savedArticlesManager.unsaveArticle(shown);
    else
        m_environment.savedArticlesManager.saveArticle(shown);
    m_environment.syncUserInterface();
    updateControls();
    // The raw pointer goes with the notification; shown keeps the article alive while it is
    // posted.
    m_environment.notificationCenter.post(wasKept ? notificationnames::articlesDidUnsaveArticle
                                                  : notificationnames::articlesDidSaveArticle,
                                          shown.get());
}

// Shows the pane as its own window that deletes itself when closed. setArticle and articleDidSet
// run in that order, and the entry's title is set as the window title until the page supplies one
// of its own.
void presentArticleWindow(FeedsBrowserArticleViewController* pane, const FeedItemArticlePtr& article) {
    pane->setAttribute(Qt::WA_DeleteOnClose);
    pane->setArticle(article);
    pane->articleDidSet();
    pane->setWindowTitle(article && article->entry() ? article->entry()->title() : QString());
    pane->resize(820, 640);
    pane->show();
}
