#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

#include "app/statusmenu/articlepreviewviewcontroller.h"
#include "app/statusmenu/menubuildcontext.h"
#include "app/statusmenu/menuitemrepresentation.h"
#include "model/feeditemarticle.h"

// Makes one menu item per article, styled by the menu preferences, each with a
// preview submenu when previews are allowed. It answers those submenus' opening
// and closing, so it must live as long as they do.
class FeedItemArticlesMenuItemRepresentation : public QObject, public MenuItemRepresentation {
    Q_OBJECT
  public:
    FeedItemArticlesMenuItemRepresentation(const MenuBuildContext& context,
                                           std::vector<FeedItemArticlePtr> articles, bool isCollection);
    ~FeedItemArticlesMenuItemRepresentation() override;

    [[nodiscard]] const std::vector<FeedItemArticlePtr>& articles() const { return m_articles; }
    // For a representation made before its articles were needed (before update()).
    void setArticles(std::vector<FeedItemArticlePtr> articles) { m_articles = std::move(articles); }
    [[nodiscard]] bool isCollection() const { return m_isCollection; }
    [[nodiscard]] ArticlePreviewViewController* currentFeedBrowserArticleViewController() const {
        return m_currentFeedBrowserArticleViewController;
    }

    void update() override;
    virtual void makeArticleMenuItem(const FeedItemArticlePtr& article, QMenu* menu);

    [[nodiscard]] QMenu* articlePreviewSubmenu(const FeedItemArticlePtr& article);
    // Gives the article items in `menu` their preview submenus when it opens; for the
    // menu the items were moved into.
    void makePreviewsWhenShown(QMenu* menu);
    ArticlePreviewViewController* attachArticlePreview(QAction* item);
    void detachArticlePreview(QAction* item);

    void previewMenuWillOpen(QMenu* menu);
    void previewMenuDidClose(QMenu* menu);

  private:
    const MenuBuildContext& m_context;
    QPointer<ArticlePreviewViewController> m_currentFeedBrowserArticleViewController;
    std::vector<FeedItemArticlePtr> m_articles;
    const bool m_isCollection;
};

// The title an article item shows: trimmed, and with short names on, cut to 64
// characters (grapheme clusters) and "..." when longer.
[[nodiscard]] QString articleMenuTitle(const QString& title, bool useShortArticleNames);
