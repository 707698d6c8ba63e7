#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "browser/feedsbrowserpanes.h"
#include "model/feedtreeobserver.h"

class FeedArticlesTableModel;
class FeedsManager;
class QTableView;
class SavedArticlesManager;

namespace platform {
class NotificationCenter;
}

// The feeds browser's article list: the articles its window chooses, one per row,
// with the subscription's icon, the unread mark and the title (bold while unread,
// with the saved mark). Selecting an unread article marks it read through the
// library; every selection goes to the responder. The marks follow the library's
// announcements, wherever a mark was made. Home and End select the first and last
// article; Return, Space and a double click open the selected one. Main thread only.
class FeedsBrowserFeedArticlesViewController : public QObject,
                                               public FeedsBrowserArticleListPane,
                                               private FeedTreeObserver {
    Q_OBJECT
  public:
    struct Environment {
        FeedsManager& feedsManager;
        SavedArticlesManager& savedArticlesManager;
        platform::NotificationCenter& notificationCenter;
    };

    static constexpr int rowHeight = 32;

    FeedsBrowserFeedArticlesViewController(Environment environment, FeedsBrowserResponder& responder,
                                           QObject* parent = nullptr);
    ~FeedsBrowserFeedArticlesViewController() override;

    [[nodiscard]] QWidget* view() override;
    [[nodiscard]] QTableView* articlesTableView() const;
    [[nodiscard]] FeedArticlesTableModel* tableModel() const { return m_model; }

    [[nodiscard]] bool isCollection() const override { return m_isCollection; }
    void setIsCollection(bool isCollection) override { m_isCollection = isCollection; }
    void updateColumns() override;
    [[nodiscard]] const std::vector<FeedItemArticlePtr>& feedItemArticles() const override;
    void setFeedItemArticles(std::vector<FeedItemArticlePtr> articles) override;
    void replaceFeedItemArticles(std::vector<FeedItemArticlePtr> articles) override;
    void reloadData() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void articleStatesDidChange(const std::vector<FeedItemPtr>& items) override;
    void articleSelectionDidChange();
    void selectRow(int row);
    void openSelectedArticle();
    void didUpdateFeed(const void* object);
    void didChangeSavedArticles();

    Environment m_environment;
    FeedsBrowserResponder& m_responder;
    FeedArticlesTableModel* m_model;
    // Owned here until a window takes it in; either way it goes with this controller.
    QPointer<QTableView> m_tableView;
    bool m_isCollection = false;
};
