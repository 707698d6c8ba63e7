#pragma once

#include <QPointer>
#include <QWidget>

#include "browser/feedsbrowserpanes.h"

// A stand-in article pane that shows nothing: an empty area, and the article it was
// given. It holds the third place of the browser until a pane that shows pages is
// wired in.
class BlankArticlePane : public FeedsBrowserArticlePane {
  public:
    BlankArticlePane() : m_view(new QWidget) {}
    ~BlankArticlePane() override { delete m_view.data(); }
    BlankArticlePane(const BlankArticlePane&) = delete;
    BlankArticlePane& operator=(const BlankArticlePane&) = delete;

    [[nodiscard]] QWidget* view() override { return m_view; }
    [[nodiscard]] FeedItemArticlePtr article() const override { return m_article.lock(); }
    void setArticle(const FeedItemArticlePtr& article) override { m_article = article; }
    void articleDidSet() override {}

  private:
    // Owned here until a window takes it in; either way it goes with this pane.
    QPointer<QWidget> m_view;
    std::weak_ptr<FeedItemArticle> m_article;
};
