#include "app/statusmenu/feeditemarticlesmenuitemrepresentation.h"

#include <QApplication>
#include <QTextBoundaryFinder>

#include "VellumParser/vellumenclosure.h"
#include "app/statusmenu/articlepreviewhostaction.h"
#include "app/statusmenu/articlepreviewviewcontroller.h"
#include "app/statusmenu/lazymenu.h"
#include "app/statusmenu/styledmenu.h"
#include "model/feeditem.h"
#include "model/preferencekeys.h"
#include "platform/userdefaults.h"
#include "ui/feedimage.h"
#include "ui/menutext.h"
#include "ui/representedobject.h"
#include "ui/statusicons.h"
#include "ui/storedcolor.h"

namespace {

constexpr qsizetype shortTitleLength = 64;
constexpr const char* wantsPreviewProperty = "newsdropWantsPreview";

ArticlePreviewHostAction* hostActionOf(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        if (auto* host = qobject_cast<ArticlePreviewHostAction*>(action))
            return host;
    }
    return nullptr;
}

// Whether Qt itself is opening `menu`: as a submenu, from the open menu Qt draws
// whose current item holds it. A panel opening the exported menu shows no widget.
bool isOpeningFromQtMenu(const QMenu* menu) {
    const auto* parent = qobject_cast<const QMenu*>(QApplication::activePopupWidget());
    return parent && parent->activeAction() && parent->activeAction()->menu() == menu;
}

} // namespace

QString articleMenuTitle(const QString& title, bool useShortArticleNames) {
    QString trimmed = title.trimmed();
    if (!useShortArticleNames)
        return trimmed;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    qsizetype count = 0;
    qsizetype cut = -1;
    while (finder.toNextBoundary() != -1) {
        ++count;
        if (count == shortTitleLength)
            cut = finder.position();
        if (count > shortTitleLength)
            return trimmed.left(cut) + QStringLiteral("...");
    }
    return trimmed;
}

FeedItemArticlesMenuItemRepresentation::FeedItemArticlesMenuItemRepresentation(
    const MenuBuildContext& context, std::vector<FeedItemArticlePtr> articles, bool isCollection)
    : m_context(context), m_articles(std::move(articles)), m_isCollection(isCollection) {
    autoEnableItems(submenu(), context.responder);
    makePreviewsWhenShown(submenu());
}

FeedItemArticlesMenuItemRepresentation::~FeedItemArticlesMenuItemRepresentation() = default;

void FeedItemArticlesMenuItemRepresentation::update() {
    if (m_articles.empty())
        return;
    menuItem()->setEnabled(true);
    submenu()->clear();
    for (const FeedItemArticlePtr& article : m_articles)
        makeArticleMenuItem(article, submenu());
    menuItem()->setText(QString());
}

void FeedItemArticlesMenuItemRepresentation::makeArticleMenuItem(const FeedItemArticlePtr& article,
                                                                 QMenu* menu) {
    const platform::UserDefaults& defaults = m_context.defaults;
    const VellumEntry& entry = *article->entry();
    const QString title =
        articleMenuTitle(entry.title(), defaults.boolForKey(preferencekeys::useShortArticleNames));

    // Owned by this representation's submenu, wherever the feed's submenu shows it.
    auto* item = new QAction(menuText(title), submenu());
    setMenuAction(item, MenuAction::showArticle, m_context.responder);
    setRepresentedObject(item, article);

    std::optional<QIcon> image;
    const std::shared_ptr<FeedItem> feedItem = article->feedItem();
    const std::optional<QByteArray> iconData = feedItem ? feedItem->feedImageData() : std::nullopt;
    image = iconData ? feedItemImage(feedItem, *iconData) : genericFeedImage();
    if (image)
        item->setIcon(*image);

    bool marked = entry.state() == VellumEntry::State::unread;
    if (defaults.boolForKey(preferencekeys::markMenuItems)) {
        marked = marked != defaults.boolForKey(preferencekeys::markMenuItemsWhenRead);
        item->setCheckable(true);
        item->setChecked(marked);
    }

    // The check mark and the styling follow the same value, so with both mark
    // switches on the read articles take the unread look.
    if (marked) {
        if (defaults.boolForKey(preferencekeys::allowCustomColorForUnreadArticles)) {
            if (const auto color = storedColor(defaults, preferencekeys::customColorForUnreadArticles))
                StyledMenu::setItemTextColor(item, *color);
        }
        if (defaults.boolForKey(preferencekeys::allowBoldTextForUnreadArticles)) {
            QFont bold = QApplication::font();
            bold.setBold(true);
            item->setFont(bold);
        }
    } else if (defaults.boolForKey(preferencekeys::allowCustomColorForReadArticles)) {
        if (const auto color = storedColor(defaults, preferencekeys::customColorForReadArticles))
            StyledMenu::setItemTextColor(item, *color);
    }

    for (const VellumEnclosurePtr& enclosure : entry.enclosures()) {
        if (!enclosure)
            continue;
        if (enclosure->kind() == VellumEnclosure::Kind::audio)
            item->setIcon(bundledImage(QStringLiteral("feed_audio")).value_or(QIcon()));
        else if (enclosure->kind() == VellumEnclosure::Kind::video)
            item->setIcon(bundledImage(QStringLiteral("feed_video")).value_or(QIcon()));
    }

    // The preview submenu is made when the menu holding the item opens: one widget
    // per article would make every rebuild of a large library several times slower.
    if (defaults.boolForKey(preferencekeys::allowFeedArticlePreview)) {
        item->setProperty(wantsPreviewProperty, true);
        // Choosing the item opens the article; only hovering opens the preview.
        StyledMenu::setChoosableWithSubmenu(item);
    }
    menu->addAction(item);
}

void FeedItemArticlesMenuItemRepresentation::makePreviewsWhenShown(QMenu* menu) {
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        fillNow(menu);
        // A panel drawing the exported menu cannot show the preview widget: an item
        // with a submenu there is one blank row and cannot be chosen. Previews go
        // only where Qt draws the menu.
        if (menu->platformMenu() && !isOpeningFromQtMenu(menu))
            return;
        for (QAction* item : menu->actions()) {
            if (item->menu() || !item->property(wantsPreviewProperty).toBool())
                continue;
            if (QMenu* preview = articlePreviewSubmenu(representedArticle(item)))
                item->setMenu(preview);
        }
    });
    // Drawn by Qt while exported (the tray's left click): the exported menu gets its
    // plain items back once Qt's menu closes.
    connect(menu, &QMenu::aboutToHide, this, [menu] {
        if (!menu->platformMenu())
            return;
        for (QAction* item : menu->actions()) {
            if (QMenu* preview = item->menu(); preview && item->property(wantsPreviewProperty).toBool()) {
                item->setMenu(nullptr);
                preview->deleteLater();
            }
        }
    });
}

QMenu* FeedItemArticlesMenuItemRepresentation::articlePreviewSubmenu(const FeedItemArticlePtr& article) {
    if (!article || !m_context.defaults.boolForKey(preferencekeys::allowFeedArticlePreview))
        return nullptr;
    auto* preview = new QMenu(submenu());
    auto* item = new QAction(preview);
    setRepresentedObject(item, article);
    preview->addAction(item);
    connect(preview, &QMenu::aboutToShow, this, [this, preview] { previewMenuWillOpen(preview); });
    connect(preview, &QMenu::aboutToHide, this, [this, preview] { previewMenuDidClose(preview); });
    return preview;
}

ArticlePreviewViewController* FeedItemArticlesMenuItemRepresentation::attachArticlePreview(QAction* item) {
    const FeedItemArticlePtr article = representedArticle(item);
    ArticlePreviewViewController* controller =
        m_context.articlePreview ? m_context.articlePreview() : nullptr;
    if (!article || !controller)
        return nullptr;
    QMenu* menu = qobject_cast<QMenu*>(item->parent());
    if (menu && !hostActionOf(menu)) {
        auto* host = new ArticlePreviewHostAction(controller->view(), item);
        menu->insertAction(item, host);
        item->setVisible(false);
    }
    controller->setFeedItemArticle(article);
    controller->showArticleText();
    return controller;
}

void FeedItemArticlesMenuItemRepresentation::detachArticlePreview(QAction* item) {
    if (!representedArticle(item))
        return;
    if (QMenu* menu = qobject_cast<QMenu*>(item->parent())) {
        delete hostActionOf(menu);
        item->setVisible(true);
    }
}

void FeedItemArticlesMenuItemRepresentation::previewMenuWillOpen(QMenu* menu) {
    const QList<QAction*> items = menu->actions();
    if (items.isEmpty())
        return;
    QAction* first = items.first();
    if (qobject_cast<ArticlePreviewHostAction*>(first) && items.size() > 1)
        first = items.at(1);
    m_currentFeedBrowserArticleViewController = attachArticlePreview(first);
}

void FeedItemArticlesMenuItemRepresentation::previewMenuDidClose(QMenu* menu) {
    const QList<QAction*> items = menu->actions();
    if (items.isEmpty())
        return;
    for (QAction* item : items) {
        if (!qobject_cast<ArticlePreviewHostAction*>(item)) {
            detachArticlePreview(item);
            break;
        }
    }
    m_currentFeedBrowserArticleViewController = nullptr;
}
