#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "model/feeditemarticle.h"

class QTextEdit;
class QWidget;

namespace platform {
class UserDefaults;
}

// Shows one article's text inside the status menu. One instance serves every
// preview, since only one menu path is open at a time.
class ArticlePreviewViewController : public QObject {
    Q_OBJECT
  public:
    explicit ArticlePreviewViewController(const platform::UserDefaults& defaults, QObject* parent = nullptr);
    ~ArticlePreviewViewController() override;

    // The view hosted by the open preview item; made again if a menu took it down.
    [[nodiscard]] QWidget* view();
    [[nodiscard]] QTextEdit* textView();

    [[nodiscard]] const FeedItemArticlePtr& feedItemArticle() const { return m_feedItemArticle; }
    void setFeedItemArticle(FeedItemArticlePtr article) { m_feedItemArticle = std::move(article); }

    // The article's content without markup, or nothing; then the preview font.
    virtual void showArticleText();
    virtual void applyPreviewFont();

  private:
    void makeView();

    const platform::UserDefaults& m_defaults;
    QPointer<QWidget> m_view;
    QPointer<QTextEdit> m_textView;
    FeedItemArticlePtr m_feedItemArticle;
};
