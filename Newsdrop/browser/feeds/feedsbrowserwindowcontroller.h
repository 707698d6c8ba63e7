#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <vector>

#include "browser/feeds/articletitlesearch.h"
#include "browser/feedsbrowserpanes.h"
#include "model/feedtreeobserver.h"

class FeedGroup;
class FeedsBrowserSplitViewController;
class FeedsManager;
class QLineEdit;
class QMenu;
class QToolButton;
class RemoveFeedToolbarItem;

namespace platform {
class NotificationCenter;
class UserDefaults;
} // namespace platform

// The program's main window: a toolbar (the Add menu, the remove button, the search
// field) above the sidebar, the article list and the article pane. The panes never call
// each other: each tells this controller what the user chose, and it updates the
// others. The list of the selected feed follows its parses. Made once and kept for
// the whole run. Main thread only.
class FeedsBrowserWindowController : public QMainWindow,
                                     public FeedsBrowserResponder,
                                     private FeedTreeObserver {
    Q_OBJECT
  public:
    // The Add menu's items, by their tags; each runs one application action.
    enum class AddMenuItem {
        newFeed = 100,
        newGroup = 101,
        newSeparator = 102,
        importOPML = 103,
        exportOPML = 104
    };

    template <typename Pane> using PaneFactory = std::function<std::unique_ptr<Pane>(FeedsBrowserResponder&)>;

    struct Environment {
        FeedsManager& feedsManager;
        platform::UserDefaults& defaults;
        platform::NotificationCenter& notificationCenter;
        std::function<void(AddMenuItem)> performAddMenuItem;
        // The panes, made once with this controller as the receiver of what they send.
        // The sidebar is made first, so it hears of a new feed before this controller.
        PaneFactory<FeedsBrowserSidebarPane> makeSidebar;
        PaneFactory<FeedsBrowserArticleListPane> makeArticleList;
        PaneFactory<FeedsBrowserArticlePane> makeArticlePane;
    };

    static inline const QString autosaveName = QStringLiteral("FeedsBrowserWindowController");
    // What is kept free for a frame and title bar while the window's frame is not known yet.
    static constexpr QSize frameAllowance{16, 40};

    explicit FeedsBrowserWindowController(Environment environment, QWidget* parent = nullptr);
    ~FeedsBrowserWindowController() override;

    [[nodiscard]] FeedPtr selectedFeed() const { return m_selectedFeed.lock(); }
    // What the application sets before showWindow().
    void setSelectedFeed(const FeedPtr& feed) { m_selectedFeed = feed; }
    // Selects `selectedFeed` in the sidebar and brings the window forward.
    void showWindow();

    void showFeed(const FeedPtr& feed) override;
    void showCollectionArticles(const std::vector<FeedItemArticlePtr>& articles) override;
    void showSavedArticles(const std::vector<FeedItemArticlePtr>& articles) override;
    void showArticle(const FeedItemArticlePtr& article) override;
    void openArticle(const FeedItemArticlePtr& article) override;

    // Asks whether to remove the shown feed, as Delete in the sidebar does (the remove button).
    void deleteSelectedFeed();
    // Lists the library's articles whose titles hold the search text.
    void filterArticles();

    [[nodiscard]] FeedsBrowserSidebarPane& feedsViewController() const { return *m_sidebar; }
    [[nodiscard]] FeedsBrowserArticleListPane& feedArticlesViewController() const { return *m_articleList; }
    [[nodiscard]] FeedsBrowserArticlePane& articleViewController() const { return *m_articlePane; }
    [[nodiscard]] FeedsBrowserSplitViewController& splitViewController() const { return *m_splitView; }
    [[nodiscard]] QToolButton& feedPopUpButton() const { return *m_feedPopUpButton; }
    [[nodiscard]] RemoveFeedToolbarItem& removeFeedToolbarItem() const { return *m_removeFeedToolbarItem; }
    [[nodiscard]] QLineEdit& searchField() const { return *m_searchField; }

    // "Feeds Browser": the title while no feed or article names the window.
    [[nodiscard]] static QString windowTitleText();

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    void articlesWereReplaced(const FeedItemPtr& item,
                              const std::vector<FeedItemArticlePtr>& newArticles) override;
    void feedsWillBeRemoved(const std::shared_ptr<FeedGroup>& group, int first, int last) override;
    void feedsWereRemoved(const std::shared_ptr<FeedGroup>& group, int first, int last) override;
    void feedsWillBeReset() override;
    void feedsWereReset() override;
    // Takes what left the library out of the list, the pane and the title.
    void forgetLeavingFeeds();
    void setUpToolbar();
    void setUpAddMenu();
    void didAddFeed(const void* object);
    void clearArticlePane();
    void saveWindowState();
    void restoreWindowState();
    // Shrinks and moves the window onto the available part of its screen.
    void fitToScreen();

    Environment m_environment;
    std::unique_ptr<FeedsBrowserSidebarPane> m_sidebar;
    std::unique_ptr<FeedsBrowserArticleListPane> m_articleList;
    std::unique_ptr<FeedsBrowserArticlePane> m_articlePane;
    FeedsBrowserSplitViewController* m_splitView = nullptr;
    QToolButton* m_feedPopUpButton = nullptr;
    QMenu* m_addMenu = nullptr;
    std::unique_ptr<RemoveFeedToolbarItem> m_removeFeedToolbarItem;
    QLineEdit* m_searchField = nullptr;
    std::weak_ptr<Feed> m_selectedFeed;
    // The list shows the saved articles, which no subscription's removal takes away.
    bool m_listsSavedArticles = false;
    // The entries (and all inside them) announced as leaving, held until they have left
    // so that the articles still refer to them.
    std::vector<FeedPtr> m_leavingFeeds;
    ArticleTitleSearch m_search;
};
