/*
 * Opens the program's own windows for the actions: the shared feeds browser with a selection, a
 * new article pane on each call, and the shared media player for enclosures. Article panes get
 * their link and enclosure callbacks through QPointer, so requests made after this object is gone
 * do nothing. Each pane is deleted when this object is destroyed.
 */
#include "app/actions/storyboardwindows.h"

#include <QPointer>

#include "app/actions/externalopener.h"
#include "app/storyboardregistry.h"
#include "browser/article/feedsbrowserarticleviewcontroller.h"
#include "browser/feeds/feedsbrowserwindowcontroller.h"
#include "browser/media/mediaplayerwindowcontroller.h"

StoryboardWindows::StoryboardWindows(SavedArticlesManager& savedArticlesManager,
                                     ExternalOpener& externalOpener, QObject* parent)
    : QObject(parent), m_savedArticlesManager(savedArticlesManager), m_externalOpener(externalOpener) {}

void StoryboardWindows::showFeedsBrowser(const FeedPtr& selection) {
    FeedsBrowserWindowController* browser = storyboard::sharedFeedsBrowserWindowController();
    // A missing shared browser means nothing is shown.
    if (!browser)
        return;
    // The selection is set before showing, so the window opens on it.
    browser->setSelectedFeed(selection);
    browser->showWindow();
}

void StoryboardWindows::showArticleWindow(const FeedItemArticlePtr& article) {
    FeedsBrowserArticleViewController* pane = storyboard::newFeedsBrowserArticleViewController(
        m_savedArticlesManager,
        [self = QPointer<StoryboardWindows>(this)](const QUrl& url) {
            if (self)
                self->m_externalOpener.open(url);
        },
        [self = QPointer<StoryboardWindows>(this)](const VellumEnclosurePtr& enclosure,
                                                   const QString& title) {
            // Enclosures from a pane go to the shared player, just as they do from the actions.
            if (self)
                self->showEnclosure(enclosure, title);
        });
    connect(this, &QObject::destroyed, pane, [pane] { delete pane; });
    presentArticleWindow(pane, article);
}

void StoryboardWindows::showEnclosure(const VellumEnclosurePtr& enclosure, const QString& title) {
    MediaPlayerWindowController* player = storyboard::sharedMediaPlayerWindowController();
    // A missing player or a null enclosure shows nothing. Otherwise the url plays under the given
    // title.
    if (!player || !enclosure)
        return;
    player->setUrl(enclosure->url());
    player->window()->setWindowTitle(title);
    player->showWindow();
}
